#pragma once

#include "PluginCore.h"
#include "StateChunk.h"

#include <cstddef>
#include <cstdint>

namespace larkvane {

// The saved state through a host's stream, which may move fewer bytes per call than asked:
//   ReadSome:  int64_t (uint8_t* bytes, std::size_t wanted)       -> bytes read, 0 at the end
//   WriteSome: int64_t (const uint8_t* bytes, std::size_t wanted) -> bytes written
// Either gives a negative count on failure. A count beyond the one asked for is a failure too.

// Exactly one chunk, then the end of the stream: shorter, longer or failing data is not a state
// of ours, and restoring part of it would mix two settings. Nothing changes unless it is true.
template <typename ReadSome> bool restoreExactChunk(PluginCore& core, ReadSome readSome) {
    // One byte more than a chunk tells a longer stream from one that ends after it.
    uint8_t bytes[kChunkSize + 1];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const std::size_t wanted = sizeof bytes - got;
        const int64_t moved = readSome(bytes + got, wanted);
        if (moved == 0) {
            break;
        }
        if (moved < 0 || static_cast<uint64_t>(moved) > wanted) {
            return false;
        }
        got += static_cast<std::size_t>(moved);
    }
    return got == kChunkSize && core.setChunk(bytes, got);
}

// The chunk of the values at the call, encoded here rather than in the core's buffer, since host
// threads may save at the same time; true when the stream took all of it. A stream that takes
// nothing ends the saving, or it would hold the host here for ever.
template <typename WriteSome> bool saveChunk(const PluginCore& core, WriteSome writeSome) {
    uint8_t chunk[kChunkSize];
    encodeChunk(core.parameterValues(), chunk);
    std::size_t written = 0;
    while (written < kChunkSize) {
        const std::size_t wanted = kChunkSize - written;
        const int64_t moved = writeSome(chunk + written, wanted);
        if (moved <= 0 || static_cast<uint64_t>(moved) > wanted) {
            return false;
        }
        written += static_cast<std::size_t>(moved);
    }
    return true;
}

} // namespace larkvane
