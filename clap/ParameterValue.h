#pragma once

#include "ClapAbi.h"
#include "core/ParameterTable.h"
#include "core/RateAsFloat.h"

namespace larkvane {

// Parameter ids are the indices 0 to 9.
inline bool isParameterId(clap::Id id) {
    return id < static_cast<clap::Id>(kParameterCount);
}

// A host's value as the float the instance keeps, out of range and NaN included, as a VST 2.4
// host's setParameter would store it; a double beyond the float range narrows as a rate does.
inline float storedValue(double value) {
    return rateAsFloat(value);
}

} // namespace larkvane
