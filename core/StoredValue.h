#pragma once

#include "RateAsFloat.h"

namespace larkvane {

// A host's double parameter value as the float a VST 2.4 host's setParameter would store, out
// of range and NaN included: values beyond the float range become infinities, as a rate does,
// and the rest round as any conversion does.
inline float storedValue(double value) {
    return rateAsFloat(value);
}

} // namespace larkvane
