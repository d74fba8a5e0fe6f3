#pragma once

#include "Vst3Stream.h"

#include <cstddef>
#include <cstdint>

namespace vst3 {

// A host's stream may move fewer bytes per call than asked, so both loop until the work is done
// or the stream stops moving.

// Writes all of the bytes; false if the stream refuses or stops before the end.
bool writeWhole(IBStream* stream, const uint8_t* bytes, std::size_t size) noexcept;

// Reads until `capacity` bytes are in or the stream ends, and gives the number read; 0 for a
// null stream.
std::size_t readUpTo(IBStream* stream, uint8_t* bytes, std::size_t capacity) noexcept;

} // namespace vst3
