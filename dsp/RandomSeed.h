#pragma once

#include <cstdint>

namespace larkvane {

// The classic linear congruential rand (0..32767), one state per thread starting at 1, so seeds
// depend neither on the platform's rand nor on what the host did with it.
int classicRand();

// A random state in 4294934529..4294967295: never zero.
uint32_t seedRandomState();

// Puts this thread's generator back at its start, as on a new thread: the next instance made
// here gets the seeds of a thread's first. For hosts that replay inputs on one thread (fuzzing).
void restartThreadGenerator();

} // namespace larkvane
