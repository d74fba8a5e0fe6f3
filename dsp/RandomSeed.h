#pragma once

#include <cstdint>

namespace larkvane {

// The classic linear congruential rand (0..32767), one state per thread starting at 1, so seeds
// depend neither on the platform's rand nor on what the host did with it.
int classicRand();

// A random state in 4294934529..4294967295: never zero.
uint32_t seedRandomState();

} // namespace larkvane
