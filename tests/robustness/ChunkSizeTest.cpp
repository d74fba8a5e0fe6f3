// The size a host passes with effSetChunk is pointer-wide. A chunk restores only when that size
// covers the 40 bytes the plug-in reads; a negative size describes no bytes at all, whatever its
// low 32 bits say. (Cut to 32 bits, -4294967256 read as 40 and the restore read past the block.)

#include "ModuleInstance.h"
#include "core/StateChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct SizeCase {
    const char* what;
    int64_t declaredSize;
    bool restores;
};

constexpr auto kChunk = static_cast<int64_t>(larkvane::kChunkSize);

const SizeCase kSizes[] = {
    {"exactly the chunk", kChunk, true},
    {"longer: the chunk's first bytes count", kChunk + 1, true},
    {"one byte short", kChunk - 1, false},
    {"zero", 0, false},
    {"minus one", -1, false},
    {"negative, the chunk's size in its low 32 bits", kChunk - (int64_t{1} << 32), false},
    {"negative, one more in its low 32 bits", kChunk + 1 - (int64_t{1} << 32), false},
};

std::vector<uint8_t> chunkOf(float value) {
    std::vector<uint8_t> bytes(larkvane::kChunkSize);
    for (int i = 0; i < larkvane::kParameterCount; ++i) {
        std::memcpy(&bytes[std::size_t{4} * i], &value,
                    4); // little-endian hosts only, as the module
    }
    return bytes;
}

TEST(ChunkSize, OnlyASizeCoveringTheWholeChunkRestores) {
    for (const SizeCase& c : kSizes) {
        if (sizeof(intptr_t) < sizeof(int64_t) && c.declaredSize < INT32_MIN) {
            continue; // a 32-bit host cannot send it
        }
        SCOPED_TRACE(c.what);
        const robust::ModuleInstance plugin;
        const std::vector<uint8_t> before = plugin.chunk();
        std::vector<uint8_t> sent = chunkOf(0.25f);
        sent.resize(larkvane::kChunkSize + 1, 0);
        const intptr_t answer = plugin.dispatch(vst::effSetChunk, 0,
                                                static_cast<intptr_t>(c.declaredSize), sent.data());
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(plugin.chunk(), c.restores ? chunkOf(0.25f) : before);
    }
}

} // namespace
