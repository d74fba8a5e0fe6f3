#pragma once

#include "BlockCoefficients.h"
#include "Cabinet.h"
#include "CompressorStages.h"
#include "EngineState.h"
#include "InputConditioning.h"
#include "OutputStep.h"

#include <cstdint>

namespace larkvane {

inline double processChannel(double x, ChannelState& channel, const BlockCoefficients& k) {
    return processCabinet(runCompressorStages(x, channel, k), channel, k);
}

// The plain path, and the reference the two-lane path is held to: one frame after another, left
// channel, then right. Both inputs of a frame are read before its outputs are written, so in-place
// and crosswise buffers are fine.
template <typename Sample>
void processFramesPlain(EngineState& state, const BlockCoefficients& k, const Sample* const* inputs,
                        Sample* const* outputs, int32_t frames) {
    const Sample* inL = inputs[0];
    const Sample* inR = inputs[1];
    Sample* outL = outputs[0];
    Sample* outR = outputs[1];
    for (int32_t i = 0; i < frames; ++i) {
        const double left = conditionInput(static_cast<double>(inL[i]), state.rngL);
        const double right = conditionInput(static_cast<double>(inR[i]), state.rngR);
        const double yL = processChannel(left, state.left, k);
        const double yR = processChannel(right, state.right, k);
        const Sample sL = toOutputSample(yL, state.rngL, outL);
        const Sample sR = toOutputSample(yR, state.rngR, outR);
        outL[i] = sL;
        outR[i] = sR;
    }
}

} // namespace larkvane
