#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace larkvane {

// The channels that hold nothing but zeros (of either sign) over `frames`, as the bit mask
// hosts read as their silence hint: bit c for channel c. A block of no frames is silent
// nowhere, since it brought nothing. At most 64 channels count.
// Zero by its bits: a host thread that treats subnormals as zero would take a subnormal for one.
template <typename Sample> bool isZeroSample(Sample x) {
    using Bits = std::conditional_t<sizeof(Sample) == sizeof(uint32_t), uint32_t, uint64_t>;
    static_assert(sizeof(Bits) == sizeof(Sample), "a float or a double");
    Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits << 1) == 0;
}

template <typename Sample>
uint64_t silentChannels(const Sample* const* channels, int count, int32_t frames) {
    uint64_t silent = 0;
    for (int c = 0; c < count && c < 64 && frames > 0; ++c) {
        int32_t i = 0;
        while (i < frames && isZeroSample(channels[c][i])) {
            ++i;
        }
        if (i == frames) {
            silent |= uint64_t{1} << c;
        }
    }
    return silent;
}

} // namespace larkvane
