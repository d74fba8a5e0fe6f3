#pragma once

#include "AlwaysInline.h"

namespace larkvane {

// The one smoothing section behind both the crossover and the speaker cascades: two memories,
// unity gain for a steady input; k = 1 passes the signal, k = 0 freezes the section. Operand
// order within a sum or product is free (the bits do not change), the grouping is not. Lane is
// double on the plain path and both channels at once on the two-lane path, which keeps rest
// (1 - k) per block.
template <typename Lane>
LARKVANE_ALWAYS_INLINE Lane smoothingSection(Lane v, Lane k, Lane rest, Lane& aEntry,
                                             Lane& bEntry) {
    const Lane a = aEntry;
    const Lane b = (v - a) * k + bEntry * rest;
    bEntry = b;
    const Lane w = (b * k + a) * rest;
    const Lane out = w + k * v;
    aEntry = w + out * k;
    return out;
}

inline double smoothingSection(double v, double k, double& aEntry, double& bEntry) {
    return smoothingSection(v, k, 1.0 - k, aEntry, bEntry);
}

} // namespace larkvane
