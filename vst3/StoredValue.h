#pragma once

#include "core/RateAsFloat.h"

namespace larkvane {

// A normalised value as the float a VST 2.4 host would set: values beyond the float range
// become infinities, as a rate does, and the rest round as any conversion does.
inline float storedValue(double normalised) {
    return rateAsFloat(normalised);
}

} // namespace larkvane
