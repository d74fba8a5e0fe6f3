#pragma once

#include "dsp/BlockCoefficients.h"
#include "dsp/EngineState.h"

#include <cstdint>

// The two-lane path needs SSE2, which every x86-64 processor has. LARKVANE_PLAIN_ONLY builds the
// plain path alone there too, to test it.
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(LARKVANE_PLAIN_ONLY)
#define LARKVANE_TWO_LANES 1
#endif

namespace larkvane {

// Runs the frames of one block on the two-lane path where the build has it, the block's bounds
// suit it and no output overlaps an input at an offset; on the plain path otherwise. The bits are
// the same for every layout of the buffers: the plain path's, which reads both inputs of a frame,
// then writes both outputs, frame after frame. A frame count of zero or less touches nothing.
void processFramesOnChosenPath(EngineState& state, const BlockCoefficients& k,
                               const float* const* inputs, float* const* outputs, int32_t frames);
void processFramesOnChosenPath(EngineState& state, const BlockCoefficients& k,
                               const double* const* inputs, double* const* outputs, int32_t frames);

} // namespace larkvane
