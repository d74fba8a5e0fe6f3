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

// The rate a host may hand over is replaced by this one when it is unusable.
constexpr float kDefaultSampleRate = 44100.0f;

double limitParameter(float value);
double usableSampleRate(float sampleRate);
BlockCoefficients makeBlockCoefficients(const ParameterValues& parameters, float sampleRate);

} // namespace larkvane
