#pragma once

#include "Dither.h"

#include <cstdint>

namespace larkvane {

// The 32-bit path dithers into the float; the 64-bit path stores the sample as it is. Both advance
// the channel's random state once, so the two paths draw the same sequence.
inline float toOutputSample(double y, uint32_t& rng, float*) {
    return ditherToFloat(y, rng);
}

inline double toOutputSample(double y, uint32_t& rng, double*) {
    rngStep(rng);
    return y;
}

} // namespace larkvane
