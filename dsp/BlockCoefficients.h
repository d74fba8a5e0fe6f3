#pragma once

#include "EngineLimits.h"
#include "ParameterIndex.h"

#include <cstdint>

namespace larkvane {

// Derived once per processing call; constant for all of its frames.
struct BlockCoefficients {
    double rateScale;
    int32_t stageCount;
    double threshold;
    double stageCoef;
    double speedScale;
    double highCoef;
    double highPoles;
    double lowCoef;
    double lowPoles;
    double outputGain;
    double bandGain[kBandCount];
};

// One pow of the set-up with the exact bits of the arguments it was computed from: our pow is
// costly, and its arguments change only with a setting or the rate. All zero: nothing cached (y
// is never +0).
struct CachedPower {
    uint64_t xBits;
    uint64_t yBits;
    double value;
};

// The set-up's two rate-dependent powers, kept by each instance.
struct SetupPowers {
    CachedPower high;
    CachedPower low;
};

// The rate a host may hand over is replaced by this one when it is unusable.
constexpr float kDefaultSampleRate = 44100.0f;

double limitParameter(float value);
double usableSampleRate(float sampleRate);
BlockCoefficients makeBlockCoefficients(const ParameterValues& parameters, float sampleRate,
                                        SetupPowers& powers);
// The same, computing both powers afresh.
BlockCoefficients makeBlockCoefficients(const ParameterValues& parameters, float sampleRate);

} // namespace larkvane
