#pragma once

#include <cstdint>

namespace larkvane {

// What the plug-in tells a host about time and silence, the same in every format that asks.

// No frame waits for a later one: the output of a frame comes from it and the ones before.
constexpr uint32_t kLatencyFrames = 0;

// The dither, and the hiss at high Compres, keep the output moving however long the input has
// been silent: the tail never ends, and a host must not stop calling after the input stops. The
// channels a block does leave all zeros are named by silentChannels (SilentChannels.h).
constexpr bool kTailEnds = false;

} // namespace larkvane
