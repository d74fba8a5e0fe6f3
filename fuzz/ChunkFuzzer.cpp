// A saved state as a host hands it back: any bytes, any size, either flag. A chunk of the whole
// size or more restores its first kChunkSize bytes, each value clamped into 0..1; a shorter one
// changes nothing.

#include "ChunkCheck.h"
#include "FuzzHost.h"
#include "core/StateChunk.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Assembles the float from its low byte up, whatever the machine's byte order: index 2 reads bytes
// 8 to 11. The caller must make sure that the chunk holds them.
float valueAt(const uint8_t* chunk, int index) {
    const uint8_t* p = chunk + std::ptrdiff_t{4} * index;
    const uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                          static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// NaN needs its own test, since it fails both comparisons and would pass through. Negative zero is
// not below zero, so it keeps its sign.
float clampedOnRestore(float x) {
    if (std::isnan(x) || x < 0.0f) {
        return 0.0f;
    }
    return 1.0f < x ? 1.0f : x;
}

// Compares bits, because == would take the two zeros for equal and a NaN for different from
// itself.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void runInput(const uint8_t* bytes, std::size_t size) {
    if (size == 0) {
        return;
    }
    const bool isPreset = (bytes[0] & 1) != 0;
    const std::vector<uint8_t> chunk(bytes + 1, bytes + size);
    const fuzzhost::Instance instance;
    vst::AEffect* e = instance.effect();
    float before[larkvane::kParameterCount];
    for (int i = 0; i < larkvane::kParameterCount; ++i) {
        before[i] = e->getParameter(e, i);
    }
    fuzzhost::require(fuzzhost::setChunkExact(instance, chunk, isPreset) == 0,
                      "effSetChunk did not answer 0");
    for (int i = 0; i < larkvane::kParameterCount; ++i) {
        const float expected = chunk.size() >= larkvane::kChunkSize
                                   ? clampedOnRestore(valueAt(chunk.data(), i))
                                   : before[i];
        fuzzhost::require(sameBits(e->getParameter(e, i), expected),
                          "a restored value is not the chunk's value clamped into 0..1");
    }
    fuzzhost::checkedChunk(instance);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    fuzzhost::onFreshThread([=] { runInput(bytes, size); });
    return 0;
}
