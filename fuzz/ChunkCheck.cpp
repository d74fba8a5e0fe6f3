/*
 * Feeds state chunks to a plug-in instance and checks what comes back. Two setters send bytes, one
 * with their true size and one with a size of the caller's choosing; checkedChunk takes an
 * instance's state and proves on a second instance that it survives restoring.
 */
#include "ChunkCheck.h"

#include "core/StateChunk.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace fuzzhost {

intptr_t setChunkExact(const Instance& instance, const std::vector<uint8_t>& bytes, bool isPreset) {
    return instance.setChunk(bytes, isPreset);
}

intptr_t setChunkDeclared(const Instance& instance, const std::vector<uint8_t>& bytes,
                          intptr_t declaredSize, bool isPreset) {
    // A size below zero describes an empty block; a read of even one byte from it is caught.
    const std::size_t size = declaredSize > 0 ? static_cast<std::size_t>(declaredSize) : 0;
    // The block has exactly the declared size. With 10 bytes declared as 16, ten are copied and
    // six stay uninitialised; declared as 4, only four are copied.
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    if (size > 0 && !bytes.empty()) {
        std::memcpy(block.get(), bytes.data(), std::min(size, bytes.size()));
    }
    // The declared size goes through unchanged, even when negative.
    return instance.dispatch(vst::effSetChunk, isPreset ? 1 : 0, declaredSize, block.get());
}

namespace {

std::vector<uint8_t> takeChunk(const Instance& instance, bool isPreset) {
    std::vector<uint8_t> chunk = instance.chunk(isPreset);
    require(chunk.size() == larkvane::kChunkSize, "effGetChunk did not answer the chunk size");
    return chunk;
}

bool allWithinRange(const std::vector<uint8_t>& chunk) {
    // Reads each four bytes as a little-endian float: 00 00 80 3f is 1.0. The length must be a
    // multiple of four.
    for (std::size_t i = 0; i < chunk.size(); i += 4) {
        const uint32_t bits = static_cast<uint32_t>(chunk[i]) | chunk[i + 1] << 8 |
                              chunk[i + 2] << 16 | static_cast<uint32_t>(chunk[i + 3]) << 24;
        float x;
        std::memcpy(&x, &bits, sizeof x);
        // The negated test also turns NaN away.
        if (!(x >= 0.0f && x <= 1.0f)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<uint8_t> checkedChunk(const Instance& instance) {
    std::vector<uint8_t> first = takeChunk(instance, false);
    require(takeChunk(instance, true) == first, "the preset flag changed the chunk");
    // Restoring into a fresh instance leaves the one under test untouched.
    const Instance mirror;
    require(setChunkExact(mirror, first, false) == 0, "effSetChunk did not answer 0");
    const std::vector<uint8_t> restored = takeChunk(mirror, false);
    require(allWithinRange(restored), "a restored value lies outside 0..1");
    // A value outside 0..1 must change on restoring, so only a chunk within range can be expected
    // back unchanged.
    if (allWithinRange(first)) {
        require(restored == first, "a chunk within range did not restore bit for bit");
    }
    // The second round must change nothing, and it sends the preset flag so that this path is
    // exercised too.
    require(setChunkExact(mirror, restored, true) == 0, "effSetChunk did not answer 0");
    require(takeChunk(mirror, false) == restored, "restoring a restored chunk changed it");
    return first;
}

} // namespace fuzzhost
