/*
 * Builds preset program and bank files in memory, as byte vectors that tests write to disk or
 * compare with what the tool saved. A builder first lays down a body of header fields, then
 * appends the chunk, parameter values or records, and hands the result to `wrap`, which puts the
 * magic and size in front. Header fields go out big-endian through `putBig`; the floats inside a
 * state chunk are little-endian. Finished program files can serve as the records of a parameter
 * bank.
 */
#pragma once

// Preset files laid out byte by byte as a DAW stores them, written independently of the tool.

#include "dsp/ParameterIndex.h"
#include "tests/support/BitView.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tooltest {

inline void putBig(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

inline void putText(std::vector<uint8_t>& out, const char* fourChars) {
    // One by one: GCC 12 takes a range insert into an empty vector for an overflow.
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(fourChars[i]));
    }
}

using larkvane::test::bitsOf;

// The plug-in's 40-byte state: ten little-endian floats.
inline std::vector<uint8_t> stateChunk(const std::vector<float>& values) {
    std::vector<uint8_t> chunk;
    for (float v : values) {
        const uint32_t bits = bitsOf(v);
        // Low byte first, the reverse of putBig: 0.5f has the bits 0x3F000000 and comes out as 00
        // 00 00 3F.
        for (int shift = 0; shift < 32; shift += 8) {
            chunk.push_back(static_cast<uint8_t>(bits >> shift));
        }
    }
    return chunk;
}

struct PresetHeader {
    const char* fxMagic = "FPCh";
    const char* fxId = "lkvn";
    uint32_t fxVersion = 1;
    uint32_t numParams = larkvane::kParameterCount;
    std::string programName = "Crunch";
};

// 'CcnK', size, then the body; `sizeAdjust` makes the size field lie.
inline std::vector<uint8_t> wrap(const std::vector<uint8_t>& body, int sizeAdjust = 0) {
    std::vector<uint8_t> file;
    putText(file, "CcnK");
    // The size counts the body alone, not the eight bytes of magic and size before it: a ten-value
    // parameter program has a body of 48 + 40 = 88 bytes in a 96-byte file. The sum is signed so
    // that a negative adjustment works.
    putBig(file, static_cast<uint32_t>(static_cast<int>(body.size()) + sizeAdjust));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline std::vector<uint8_t> programHead(const PresetHeader& h) {
    std::vector<uint8_t> body;
    putText(body, h.fxMagic);
    putBig(body, 1);
    putText(body, h.fxId);
    putBig(body, h.fxVersion);
    putBig(body, h.numParams);
    std::vector<uint8_t> name(28, 0);
    // At most 27 of the 28 bytes are copied, so the field still ends in a zero when the name is
    // too long.
    std::memcpy(name.data(), h.programName.data(), std::min<std::size_t>(27, h.programName.size()));
    body.insert(body.end(), name.begin(), name.end());
    return body;
}

inline std::vector<uint8_t> programChunkFile(const std::vector<uint8_t>& chunk,
                                             const PresetHeader& h = {}) {
    std::vector<uint8_t> body = programHead(h);
    putBig(body, static_cast<uint32_t>(chunk.size()));
    body.insert(body.end(), chunk.begin(), chunk.end());
    return wrap(body);
}

inline std::vector<uint8_t> programParametersFile(const std::vector<float>& values,
                                                  PresetHeader h = {}) {
    // `h` is a copy, so the caller's header keeps its own magic and count.
    h.fxMagic = "FxCk";
    h.numParams = static_cast<uint32_t>(values.size());
    std::vector<uint8_t> body = programHead(h);
    for (float v : values) {
        putBig(body, bitsOf(v));
    }
    return wrap(body);
}

inline std::vector<uint8_t> bankChunkFile(const std::vector<uint8_t>& chunk,
                                          const PresetHeader& h = {}) {
    std::vector<uint8_t> body;
    putText(body, "FBCh");
    putBig(body, 2);
    putText(body, h.fxId);
    putBig(body, h.fxVersion);
    putBig(body, 1); // numPrograms
    putBig(body, 0); // currentProgram
    body.insert(body.end(), 124, 0);
    putBig(body, static_cast<uint32_t>(chunk.size()));
    body.insert(body.end(), chunk.begin(), chunk.end());
    return wrap(body);
}

struct BankHeader {
    const char* fxId = "lkvn";
    uint32_t formatVersion = 2;
    uint32_t numPrograms = 0; // 0: the number of records given
    uint32_t currentProgram = 0;
};

// 'FxBk': the header, then each record (a whole 'CcnK' program file) as it is.
inline std::vector<uint8_t> parameterBankFile(const std::vector<std::vector<uint8_t>>& records,
                                              BankHeader h = {}) {
    std::vector<uint8_t> body;
    putText(body, "FxBk");
    putBig(body, h.formatVersion);
    putText(body, h.fxId);
    putBig(body, 1);
    // A non-zero count is written as given, even when it differs from the number of records.
    putBig(body, h.numPrograms != 0 ? h.numPrograms : static_cast<uint32_t>(records.size()));
    if (h.formatVersion == 1) {
        // Both versions fill the same 128 bytes, so records start at offset 156 either way;
        // version 2 takes the first four for the current program.
        body.insert(body.end(), 128, 0);
    } else {
        putBig(body, h.currentProgram);
        body.insert(body.end(), 124, 0);
    }
    for (const std::vector<uint8_t>& record : records) {
        body.insert(body.end(), record.begin(), record.end());
    }
    return wrap(body);
}

} // namespace tooltest
