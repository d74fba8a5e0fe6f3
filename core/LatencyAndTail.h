#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace larkvane {

// What the plug-in tells a host about time and silence, the same in every format that asks.

// No frame waits for a later one: the output of a frame comes from it and the ones before.
constexpr uint32_t kLatencyFrames = 0;

// The dither, and the hiss at high Compres, keep the output moving however long the input has
// been silent: the tail never ends, and a host must not stop calling after the input stops.
constexpr bool kTailEnds = false;

// Zero by its bits: a thread that treats subnormals as zero would call a subnormal zero too.
template <typename Sample> bool isZeroSample(Sample x) {
    using Bits = std::conditional_t<sizeof(Sample) == 4, uint32_t, uint64_t>;
    Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits << 1) == 0;
}

// An output channel is reported silent (VST3's silence flags, CLAP's constant mask) exactly when
// every sample of the block in it is zero, as with Output at 0; bit c for channel c. The dither
// makes that rare, but a host may skip a channel flagged so. A block of no frames reports none.
template <typename Sample>
uint64_t silentChannels(const Sample* const* outputs, int32_t channels, int32_t frames) {
    uint64_t mask = 0;
    for (int32_t c = 0; c < channels && c < 64 && frames > 0; ++c) {
        int32_t i = 0;
        while (i < frames && isZeroSample(outputs[c][i])) {
            ++i;
        }
        if (i == frames) {
            mask |= uint64_t{1} << c;
        }
    }
    return mask;
}

} // namespace larkvane
