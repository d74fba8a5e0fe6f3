/*
 * Runs one processing call for either sample size. Both overloads forward to a single template,
 * which derives the coefficients once and passes them with all the frames to the chosen path.
 * Parameters therefore hold for a whole call, and a change inside a block needs separate calls.
 */
#include "Engine.h"

#include "dsp/FloatingPointMode.h"
#include "dsp/twolane/PathChoice.h"

namespace larkvane {

namespace {
template <typename Sample>
void setUpThenProcessFrames(EngineState& state, const ParameterValues& parameters, float sampleRate,
                            const Sample* const* inputs, Sample* const* outputs, int32_t frames) {
    // Must come first, so that the coefficients as well as the frames are computed in this mode.
    const StandardFloatingPointMode mode;
    // The set-up runs for every call, also one of no frames; the frame loops skip those.
    const BlockCoefficients k = makeBlockCoefficients(parameters, sampleRate, state.powers);
    processFramesOnChosenPath(state, k, inputs, outputs, frames);
}
} // namespace

void processBlock(EngineState& state, const ParameterValues& parameters, float sampleRate,
                  const float* const* inputs, float* const* outputs, int32_t frames) {
    setUpThenProcessFrames(state, parameters, sampleRate, inputs, outputs, frames);
}

void processBlock(EngineState& state, const ParameterValues& parameters, float sampleRate,
                  const double* const* inputs, double* const* outputs, int32_t frames) {
    setUpThenProcessFrames(state, parameters, sampleRate, inputs, outputs, frames);
}

} // namespace larkvane
