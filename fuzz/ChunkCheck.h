#pragma once

// Saved states: what getChunk gives, and setChunk with any block a host may hand over.

#include "FuzzHost.h"

#include <cstdint>
#include <vector>

namespace fuzzhost {

// getChunk answers 40, the bytes restore into a second instance, and that one gives the same 40
// bytes back. Returns the chunk.
std::vector<uint8_t> checkedChunk(const Instance& instance);

// setChunk with the bytes in a heap block of exactly the size the host states.
intptr_t setChunkExact(const Instance& instance, const std::vector<uint8_t>& bytes, bool isPreset);

// The same with the size the host states, which may be negative or wider than 32 bits; the block
// holds exactly that many bytes (none for a negative size), the first of them from bytes.
intptr_t setChunkDeclared(const Instance& instance, const std::vector<uint8_t>& bytes,
                          intptr_t declaredSize, bool isPreset);

} // namespace fuzzhost
