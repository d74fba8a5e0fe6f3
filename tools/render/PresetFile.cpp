/*
 * Turns the bytes of a preset file into a Preset and back, and works out which program of a bank a
 * typed choice means. Parsing goes through one Reader whose position carries on from the file
 * header into the bank and its records, so fields have to be read or skipped in file order. The
 * plug-in ID and the sizes are checked on the way, and a mismatch throws instead of returning a
 * half-filled Preset. Writing builds a body field by field and then puts the magic and the size in
 * front, the same way for a whole file and for a record inside a bank.
 */
#include "PresetFile.h"

#include "RenderError.h"
#include "core/FourCharCode.h"
#include "tools/text/TextCase.h"

#include <algorithm>
#include <cstring>

namespace larkvane::render {

namespace {

constexpr int32_t kChunkMagic = fourCharCode('C', 'c', 'n', 'K');
constexpr int32_t kProgramChunkMagic = fourCharCode('F', 'P', 'C', 'h');
constexpr int32_t kProgramParametersMagic = fourCharCode('F', 'x', 'C', 'k');
constexpr int32_t kBankChunkMagic = fourCharCode('F', 'B', 'C', 'h');
constexpr int32_t kBankParametersMagic = fourCharCode('F', 'x', 'B', 'k');
constexpr std::size_t kProgramNameBytes = 28;
// Together with the 4 bytes of the current program before it, this makes 128 bytes, the same as
// the version 1 space, so the first record of a bank starts at the same offset in both versions.
constexpr std::size_t kBankReservedBytes = 124;
// A version 1 bank has no current program: its 4 bytes belong to the reserved space.
constexpr std::size_t kBankVersion1ReservedBytes = 128;
// What an 'FxCk' record holds beside its values, from its fxMagic on.
constexpr int32_t kProgramParametersHeadBytes = 5 * 4 + 28;

// Reads big-endian fields in order; any read past the end is a short file.
class Reader {
  public:
    Reader(const std::vector<uint8_t>& bytes, const std::string& fileName)
        : bytes_(bytes), fileName_(fileName) {}

    // `field` serves only the message of a short file. The bytes 00 00 01 02 give 258: each step
    // moves the earlier bytes up by eight bits and adds the next one at the bottom.
    int32_t int32(const char* field) {
        need(4, field);
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = (value << 8) | bytes_[at_++];
        }
        return static_cast<int32_t>(value);
    }

    // The four bytes are the bit pattern of the float, not a number to convert, so they are copied
    // over unchanged. NaN and values outside 0 to 1 come through as stored; nothing here refuses
    // them.
    float float32(const char* field) {
        const auto bits = static_cast<uint32_t>(int32(field));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The length is checked before the copy is made, so an oversized count ends in the short-file
    // error and not in a huge allocation.
    std::vector<uint8_t> bytes(std::size_t count, const char* field) {
        need(count, field);
        std::vector<uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                                 bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        at_ += count;
        return out;
    }

    // Right after the size field is read, this is what that field has to equal; at the end of
    // parsing it has to be 0.
    std::size_t remaining() const { return bytes_.size() - at_; }
    const std::string& fileName() const { return fileName_; }

  private:
    void need(std::size_t count, const char* field) const {
        // Compares with what is left instead of adding `count` to the position, where a huge count
        // could wrap around. The subtraction cannot wrap, as the position moves only after this
        // check has passed.
        if (bytes_.size() - at_ < count) {
            throw RenderError("preset '" + fileName_ + "' is too short: it ends inside the " +
                              field + " (" + std::to_string(bytes_.size()) + " bytes)");
        }
    }

    // The caller's buffer is not copied, so it has to outlive the reader.
    const std::vector<uint8_t>& bytes_;
    const std::string& fileName_;
    std::size_t at_ = 0;
};

void putInt32(std::vector<uint8_t>& out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    // The shift runs 24, 16, 8, 0, which puts the highest byte first, the order Reader::int32
    // expects: 258 is written as 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

// Cuts at the first NUL, so whatever a file holds in the padding after it is ignored. A field with
// no NUL is taken whole, since substr accepts npos as its length.
std::string textOf(const std::vector<uint8_t>& padded) {
    std::string text(padded.begin(), padded.end());
    return text.substr(0, text.find('\0'));
}

void putName(std::vector<uint8_t>& out, const std::string& name) {
    std::vector<uint8_t> padded(kProgramNameBytes, 0);
    // At most 27 bytes are copied, so the 28-byte field keeps at least one NUL at its end. A
    // longer name is cut without notice, and the cut counts bytes, not characters.
    std::memcpy(padded.data(), name.data(), std::min(name.size(), kProgramNameBytes - 1));
    out.insert(out.end(), padded.begin(), padded.end());
}

// 'CcnK' and the size of what follows, then `body`.
std::vector<uint8_t> wrapped(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> file;
    putInt32(file, kChunkMagic);
    // The size leaves out the 8 bytes of the magic and of the size field itself: a body of 52
    // bytes says 52 and makes a file of 60. parsePreset and readBankProgram check by the same
    // count.
    putInt32(file, static_cast<int32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The fields every preset starts with after 'CcnK' and its size.
void putHead(std::vector<uint8_t>& out, int32_t fxMagic, int32_t formatVersion, int32_t pluginId,
             int32_t pluginVersion, int32_t count) {
    putInt32(out, fxMagic);
    putInt32(out, formatVersion);
    putInt32(out, pluginId);
    putInt32(out, pluginVersion);
    putInt32(out, count);
}

// `where` names the file, or the program in it.
void checkPluginId(const std::string& where, int32_t pluginId, const PresetExpectation& expected) {
    if (pluginId != expected.pluginId) {
        throw RenderError(where + " belongs to another plug-in (ID '" + fourCharText(pluginId) +
                          "', this one is '" + fourCharText(expected.pluginId) + "')");
    }
}

void checkParameterCount(const std::string& where, int32_t parameterCount,
                         const PresetExpectation& expected) {
    if (parameterCount != expected.parameterCount) {
        throw RenderError(where + " holds " + std::to_string(parameterCount) +
                          " parameters; this plug-in has " +
                          std::to_string(expected.parameterCount));
    }
}

// The count in the header comes from `values`, so it cannot disagree with the number of values
// written after it. The result includes its own 'CcnK' and size, which lets it stand as a file or
// as a record in a bank.
std::vector<uint8_t> programParametersRecord(int32_t pluginId, int32_t pluginVersion,
                                             const std::string& name,
                                             const std::vector<float>& values) {
    std::vector<uint8_t> body;
    putHead(body, kProgramParametersMagic, 1, pluginId, pluginVersion,
            static_cast<int32_t>(values.size()));
    putName(body, name);
    for (float v : values) {
        uint32_t bits;
        // Copies the bits as Reader::float32 does, so a value that is written and read back is
        // unchanged.
        std::memcpy(&bits, &v, sizeof bits);
        putInt32(body, static_cast<int32_t>(bits));
    }
    return wrapped(body);
}

// One 'FxCk' record of a parameter bank, numbered from 1 in messages.
BankProgram readBankProgram(Reader& in, int number, const PresetExpectation& expected) {
    // Ends in a comma because the messages below continue it: "preset 'x.fxb', program 2, does not
    // start with ...".
    const std::string where =
        "preset '" + in.fileName() + "', program " + std::to_string(number) + ",";
    if (in.int32("program records") != kChunkMagic) {
        throw RenderError(where + " does not start with 'CcnK'");
    }
    const int32_t byteSize = in.int32("program records");
    const int32_t fxMagic = in.int32("program records");
    if (fxMagic != kProgramParametersMagic) {
        throw RenderError(where + " is of type '" + fourCharText(fxMagic) +
                          "'; a parameter bank holds 'FxCk' programs");
    }
    // The format version of the record is read past without being checked.
    in.int32("program records");
    // A record carries its own plug-in ID, so a bank with the right ID can still hold a program of
    // another plug-in; it is refused here.
    checkPluginId(where, in.int32("program records"), expected);
    // The record's plug-in version is dropped, as BankProgram has no place for it;
    // serializeParameterBank writes the bank's version into each record instead.
    in.int32("program records");
    const int32_t parameterCount = in.int32("program records");
    checkParameterCount(where, parameterCount, expected);
    // With 3 parameters the size must be 48 + 12 = 60; the message adds 8 for the magic and size
    // field, giving 68. Agreement here means that reading the name and the values ends exactly
    // where the next record starts. The 64-bit arithmetic keeps a large count from overflowing.
    if (static_cast<int64_t>(byteSize) !=
        kProgramParametersHeadBytes + 4 * static_cast<int64_t>(parameterCount)) {
        throw RenderError(where + " has the wrong size: its header says " +
                          std::to_string(static_cast<int64_t>(byteSize) + 8) + " bytes, " +
                          std::to_string(parameterCount) + " parameters take " +
                          std::to_string(kProgramParametersHeadBytes + 8 + 4 * parameterCount));
    }
    BankProgram program;
    program.name = textOf(in.bytes(kProgramNameBytes, "program records"));
    for (int32_t i = 0; i < parameterCount; ++i) {
        program.parameters.push_back(in.float32("program records"));
    }
    return program;
}

// Called with the reader just past the plug-in version; leaves it after the last record, where
// parsePreset checks that nothing follows.
void readParameterBank(Reader& in, int32_t formatVersion, const PresetExpectation& expected,
                       Preset& preset) {
    const std::string where = "preset '" + in.fileName() + "'";
    const int32_t programCount = in.int32("program count");
    if (formatVersion == 2) {
        // Stored without a range check, so a bank with a bad current program still loads and can
        // be listed or picked from by --program. chooseBankProgram checks the index when it is
        // needed.
        preset.currentProgram = in.int32("current program");
        in.bytes(kBankReservedBytes, "reserved bytes");
    } else if (formatVersion == 1) {
        // `currentProgram` stays at its default of 0, so an empty choice picks the first program
        // of a version 1 bank.
        in.bytes(kBankVersion1ReservedBytes, "reserved bytes");
    } else {
        throw RenderError(where + " is a parameter bank of format version " +
                          std::to_string(formatVersion) + "; this tool reads versions 1 and 2");
    }
    if (programCount <= 0) {
        throw RenderError(where + " is a bank of " + std::to_string(programCount) +
                          " programs; it needs at least one");
    }
    // The count from the file is not used to reserve memory: one that is too large fails at the
    // first record the file does not hold.
    for (int32_t number = 1; number <= programCount; ++number) {
        preset.programs.push_back(readBankProgram(in, number, expected));
    }
}

// A program number as typed: digits only, counted from 1; -1 when the text is not one.
long programNumber(const std::string& text) {
    // Nine digits at most keep std::stol in range even where long has 32 bits. Ten digits or more
    // count as a name, not a number. "007" gives 7, and "0" gives 0, which the callers refuse as
    // out of range.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stol(text);
}

} // namespace

bool isPresetOf(const std::vector<uint8_t>& head, int32_t pluginId) {
    // The five fields read below take exactly these 20 bytes, so a shorter file answers false here
    // and does not throw.
    if (head.size() < kPresetHeadBytes) {
        return false;
    }
    Reader in(head, "");
    if (in.int32("file magic") != kChunkMagic) {
        return false;
    }
    // The size is skipped because `head` is only the start of the file, so there is nothing to
    // compare it with. A damaged preset of this plug-in therefore still counts as one.
    in.int32("size field");
    const int32_t fxMagic = in.int32("preset type");
    in.int32("format version");
    const bool ours = in.int32("plug-in ID") == pluginId;
    return ours && (fxMagic == kProgramChunkMagic || fxMagic == kProgramParametersMagic ||
                    fxMagic == kBankChunkMagic || fxMagic == kBankParametersMagic);
}

Preset parsePreset(const std::vector<uint8_t>& bytes, const std::string& fileName,
                   const PresetExpectation& expected) {
    Reader in(bytes, fileName);
    const std::string where = "preset '" + fileName + "'";
    if (in.int32("file magic") != kChunkMagic) {
        throw RenderError(where + " is not a preset file (it does not start with 'CcnK')");
    }
    const int32_t byteSize = in.int32("size field");
    // The sign is tested first, since a negative size would turn into a huge one in the cast. A
    // file of 60 bytes has to say 52, the count after the first 8 bytes; a truncated file or one
    // with bytes added fails here, before its contents are read.
    if (byteSize < 0 || static_cast<std::size_t>(byteSize) != in.remaining()) {
        throw RenderError(where + " has the wrong size: its header says " +
                          std::to_string(static_cast<int64_t>(byteSize) + 8) +
                          " bytes, the file has " + std::to_string(bytes.size()));
    }
    Preset preset;
    const int32_t fxMagic = in.int32("preset type");
    if (fxMagic == kProgramChunkMagic) {
        preset.kind = Preset::Kind::ProgramChunk;
    } else if (fxMagic == kProgramParametersMagic) {
        preset.kind = Preset::Kind::ProgramParameters;
    } else if (fxMagic == kBankChunkMagic) {
        preset.kind = Preset::Kind::BankChunk;
    } else if (fxMagic == kBankParametersMagic) {
        preset.kind = Preset::Kind::BankParameters;
    } else {
        throw RenderError(where + " is of type '" + fourCharText(fxMagic) +
                          "'; this tool reads 'FPCh', 'FxCk', 'FBCh' and 'FxBk'");
    }
    // Only a parameter bank depends on the format version, as its layout differs between versions;
    // for the other kinds the value is not looked at.
    const int32_t formatVersion = in.int32("format version");
    preset.pluginId = in.int32("plug-in ID");
    // Checked before the contents, so a file of another plug-in is reported as such and not as a
    // wrong parameter count or chunk size.
    checkPluginId(where, preset.pluginId, expected);
    // Kept for the caller but not compared: a preset from another version of the plug-in is
    // accepted as long as its sizes fit.
    preset.pluginVersion = in.int32("plug-in version");
    if (preset.kind == Preset::Kind::BankParameters) {
        readParameterBank(in, formatVersion, expected, preset);
    } else if (preset.kind == Preset::Kind::BankChunk) {
        // A chunk bank keeps its programs inside the chunk, so these fields are only stepped over
        // to reach the chunk size.
        in.int32("program count");
        in.int32("current program");
        in.bytes(kBankReservedBytes, "reserved bytes");
    } else {
        preset.parameterCount = in.int32("parameter count");
        preset.programName = textOf(in.bytes(kProgramNameBytes, "program name"));
    }
    if (preset.kind == Preset::Kind::ProgramParameters) {
        // Must come before the loop, which trusts the count. A chunk program is not held to its
        // parameter count, only to its chunk size.
        checkParameterCount(where, preset.parameterCount, expected);
        for (int32_t i = 0; i < preset.parameterCount; ++i) {
            preset.parameters.push_back(in.float32("parameter values"));
        }
    } else if (preset.kind != Preset::Kind::BankParameters) {
        const int32_t chunkSize = in.int32("chunk size");
        // Both chunk forms must match the one expected size exactly, as the contents of a chunk
        // cannot be checked here.
        if (chunkSize < 0 || static_cast<std::size_t>(chunkSize) != expected.chunkSize) {
            throw RenderError(where + " holds a chunk of " + std::to_string(chunkSize) +
                              " bytes; this plug-in's state is " +
                              std::to_string(expected.chunkSize) + " bytes");
        }
        preset.chunk = in.bytes(static_cast<std::size_t>(chunkSize), "chunk");
    }
    // The size field matching the file does not rule this out: a header can count extra bytes that
    // no field accounts for, such as bytes after the last value of a program.
    if (in.remaining() != 0) {
        throw RenderError(where + " has " + std::to_string(in.remaining()) +
                          " bytes after the end of its contents");
    }
    return preset;
}

// For a chunk of 100 bytes the body is 20 of head, 28 of name, 4 of chunk size and the 100, so
// 152, and the file is 160 bytes.
std::vector<uint8_t> serializeProgramChunk(const Preset& preset) {
    std::vector<uint8_t> body;
    putHead(body, kProgramChunkMagic, 1, preset.pluginId, preset.pluginVersion,
            preset.parameterCount);
    putName(body, preset.programName);
    putInt32(body, static_cast<int32_t>(preset.chunk.size()));
    body.insert(body.end(), preset.chunk.begin(), preset.chunk.end());
    return wrapped(body);
}

// Ignores `parameterCount`; the count written is the length of `parameters`.
std::vector<uint8_t> serializeProgramParameters(const Preset& preset) {
    return programParametersRecord(preset.pluginId, preset.pluginVersion, preset.programName,
                                   preset.parameters);
}

// Writes version 2 even for a bank read as version 1, and gives each record the bank's plug-in ID,
// which readBankProgram checks on the way back. The caller has to give each program as many
// parameters as the plug-in has, or the file is refused on reading. Two programs of 3 parameters
// take 148 + 2 * 68 = 284 bytes of body.
std::vector<uint8_t> serializeParameterBank(const Preset& preset) {
    std::vector<uint8_t> body;
    putHead(body, kBankParametersMagic, 2, preset.pluginId, preset.pluginVersion,
            static_cast<int32_t>(preset.programs.size()));
    putInt32(body, preset.currentProgram);
    body.insert(body.end(), kBankReservedBytes, 0);
    for (const BankProgram& program : preset.programs) {
        const std::vector<uint8_t> record = programParametersRecord(
            preset.pluginId, preset.pluginVersion, program.name, program.parameters);
        body.insert(body.end(), record.begin(), record.end());
    }
    return wrapped(body);
}

std::string programList(const Preset& bank) {
    std::string text;
    for (std::size_t i = 0; i < bank.programs.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(i + 1) + " '" + bank.programs[i].name + "'";
    }
    return text;
}

// "0" counts as a number although no program has it, so it is reported as out of range and not
// taken as a new name.
bool isProgramNumber(const std::string& choice) {
    return programNumber(choice) >= 0;
}

// Looks at the type field alone: the magic is read past unchecked and the plug-in ID is not
// reached. bankToSaveInto therefore asks isPresetOf as well.
bool isBankHead(const std::vector<uint8_t>& head) {
    if (head.size() < 12) {
        return false;
    }
    Reader in(head, "");
    in.int32("file magic");
    in.int32("size field");
    const int32_t fxMagic = in.int32("preset type");
    return fxMagic == kBankChunkMagic || fxMagic == kBankParametersMagic;
}

std::size_t bankSlotFor(const Preset& bank, const std::string& choice,
                        const std::string& fileName) {
    const std::size_t count = bank.programs.size();
    const long number = programNumber(choice);
    if (choice.empty()) {
        return count;
    }
    // Compared by nameKey, and the first match wins, so a later program with the same name can be
    // replaced only by its number.
    if (number < 0) {
        for (std::size_t i = 0; i < count; ++i) {
            if (text::nameKey(bank.programs[i].name) == text::nameKey(choice)) {
                return i;
            }
        }
        return count;
    }
    // One past the last is allowed and means adding: with 3 programs, "4" returns 3, the count,
    // while "0" and "5" throw. Slots therefore stay without gaps.
    if (number < 1 || static_cast<std::size_t>(number) > count + 1) {
        throw UsageError("--program " + choice + ": bank '" + fileName + "' holds " +
                         std::to_string(count) + " programs; a program saved into it is one of " +
                         "1 to " + std::to_string(count + 1));
    }
    return static_cast<std::size_t>(number - 1);
}

// Returns a reference into `bank`, so the bank has to outlive its use.
const BankProgram& chooseBankProgram(const Preset& bank, const std::string& choice,
                                     const std::string& fileName) {
    const std::string where = "preset '" + fileName + "'";
    const auto count = static_cast<long>(bank.programs.size());
    // The stored index counts from 0 and a typed number from 1: current program 2 and the choice
    // "3" are the same program. A bad index is an error here, with the list of programs to choose
    // from, and not a silent fall back to the first.
    if (choice.empty()) {
        if (bank.currentProgram < 0 || bank.currentProgram >= count) {
            throw RenderError(where + " names program " + std::to_string(bank.currentProgram) +
                              " (counted from 0) as its current one, but holds " +
                              std::to_string(count) + "; --program picks one of " +
                              programList(bank));
        }
        return bank.programs[static_cast<std::size_t>(bank.currentProgram)];
    }
    const long number = programNumber(choice);
    if (number >= 1 && number <= count) {
        return bank.programs[static_cast<std::size_t>(number - 1)];
    }
    // Names are tried only when the choice is not a number. With 3 programs, "7" fails even if a
    // program is named "7", which is why bankWithProgram avoids names of digits alone.
    if (number < 0) {
        for (const BankProgram& program : bank.programs) {
            if (text::nameKey(program.name) == text::nameKey(choice)) {
                return program;
            }
        }
    }
    throw RenderError(where + " has no program '" + choice + "'; it holds " + programList(bank));
}

} // namespace larkvane::render
