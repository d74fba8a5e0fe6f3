#pragma once

#include "dsp/BlockCoefficients.h"
#include "dsp/EngineState.h"
#include "dsp/ParameterIndex.h"

#include <cstdint>

namespace larkvane {

// The engine's entry, one processing call: block set-up from the parameters and rate, then every
// frame on the path PathChoice picks, under the standard floating-point mode. A frame count of zero
// or less touches nothing but the set-up.
void processBlock(EngineState& state, const ParameterValues& parameters, float sampleRate,
                  const float* const* inputs, float* const* outputs, int32_t frames);
void processBlock(EngineState& state, const ParameterValues& parameters, float sampleRate,
                  const double* const* inputs, double* const* outputs, int32_t frames);

} // namespace larkvane
