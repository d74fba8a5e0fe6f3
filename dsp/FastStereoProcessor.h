#pragma once

#include "BlockCoefficients.h"
#include "EngineState.h"

#include <cstdint>

// The two-lane path needs SSE2, which every x86-64 processor has. LARKVANE_PLAIN_ONLY builds the
// portable path there too, to test it.
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(LARKVANE_PLAIN_ONLY)
#define LARKVANE_TWO_LANES 1
#endif

namespace larkvane {

// The frames of one block with the same bits as processFramesPlain, both channels at once and
// the compressor of the next frame overlapping the cabinet of this one. Where the build has no
// two-lane path (anything but x86-64) this is processFramesPlain itself. Input and output
// buffers must be the same, crossed or apart; both inputs of a frame are read before its outputs
// are written.
void processFramesFast(EngineState& state, const BlockCoefficients& k, const float* const* inputs,
                       float* const* outputs, int32_t frames);
void processFramesFast(EngineState& state, const BlockCoefficients& k, const double* const* inputs,
                       double* const* outputs, int32_t frames);

// True when processFramesFast runs the two-lane path in this build.
bool hasTwoLanePath();

} // namespace larkvane
