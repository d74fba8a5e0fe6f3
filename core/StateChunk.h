#pragma once

#include "dsp/ParameterIndex.h"

#include <cstddef>
#include <cstdint>

namespace larkvane {

// The saved state: the ten values as little-endian 32-bit floats in index order, no header.
constexpr std::size_t kChunkSize = std::size_t{4} * kParameterCount;

void encodeChunk(const ParameterValues& values, uint8_t (&chunk)[kChunkSize]);

// Clamps each value into 0..1 (a NaN becomes 0.0); values within it come back bit for bit.
ParameterValues decodeChunk(const uint8_t* chunk);

} // namespace larkvane
