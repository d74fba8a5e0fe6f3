#pragma once

#include "dsp/BlockCoefficients.h"
#include "dsp/EngineState.h"

#include <cstdint>

namespace larkvane::twolane {

// The frames of one block with the same bits as processFramesPlain, both channels at once and
// the compressor of the next frame overlapping the cabinet of this one. Only for blocks of one
// frame or more whose clamp bounds suit the two lanes, in builds that have the path: the choice
// is processFramesOnChosenPath's. Frame n + 1 is read before frame n is written, so each output
// must be one of the inputs (in place or crossed) or lie apart from both; an output that overlaps
// an input at an offset gives other bits than the plain path, and goes to it instead.
void processFrames(EngineState& state, const BlockCoefficients& k, const float* const* inputs,
                   float* const* outputs, int32_t frames);
void processFrames(EngineState& state, const BlockCoefficients& k, const double* const* inputs,
                   double* const* outputs, int32_t frames);

} // namespace larkvane::twolane
