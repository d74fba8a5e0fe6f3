// The size a host passes with effSetChunk is pointer-wide. A chunk restores only when that size
// covers the 40 bytes the plug-in reads; a negative size describes no bytes at all, whatever its
// low 32 bits say. (Cut to 32 bits, -4294967256 read as 40 and the restore read past the block.)

#include "ModuleInstance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct SizeCase {
    const char* what;
    int64_t declaredSize;
    bool restores;
};

const SizeCase kSizes[] = {
    {"exactly 40", 40, true},
    {"longer: the first 40 bytes count", 41, true},
    {"one byte short", 39, false},
    {"zero", 0, false},
    {"minus one", -1, false},
    {"negative, 40 in its low 32 bits", 40 - (int64_t{1} << 32), false},
    {"negative, 41 in its low 32 bits", 41 - (int64_t{1} << 32), false},
};

std::vector<uint8_t> chunkOf(float value) {
    std::vector<uint8_t> bytes(40);
    for (int i = 0; i < 10; ++i) {
        std::memcpy(&bytes[std::size_t{4} * i], &value,
                    4); // little-endian hosts only, as the module
    }
    return bytes;
}

TEST(ChunkSize, OnlyASizeCoveringFortyBytesRestores) {
    for (const SizeCase& c : kSizes) {
        if (sizeof(intptr_t) < sizeof(int64_t) && c.declaredSize < INT32_MIN) {
            continue; // a 32-bit host cannot send it
        }
        SCOPED_TRACE(c.what);
        const robust::ModuleInstance plugin;
        const std::vector<uint8_t> before = plugin.chunk();
        std::vector<uint8_t> sent = chunkOf(0.25f);
        sent.resize(41, 0);
        const intptr_t answer = plugin.dispatch(vst::effSetChunk, 0,
                                                static_cast<intptr_t>(c.declaredSize), sent.data());
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(plugin.chunk(), c.restores ? chunkOf(0.25f) : before);
    }
}

} // namespace
