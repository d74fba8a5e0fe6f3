#pragma once

#include <cstdint>

namespace larkvane {

// The channels that hold nothing but zeros (of either sign) over `frames`, as the bit mask
// hosts read as their silence hint: bit c for channel c. A block of no frames is silent
// nowhere, since it brought nothing. At most 64 channels count.
template <typename Sample>
uint64_t silentChannels(const Sample* const* channels, int count, int32_t frames) {
    uint64_t silent = 0;
    for (int c = 0; c < count && c < 64 && frames > 0; ++c) {
        int32_t i = 0;
        while (i < frames && channels[c][i] == Sample(0)) {
            ++i;
        }
        if (i == frames) {
            silent |= uint64_t{1} << c;
        }
    }
    return silent;
}

} // namespace larkvane
