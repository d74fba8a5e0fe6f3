#include "PathChoice.h"

#include "dsp/PlainPath.h"

#include <cstdint>

#if LARKVANE_TWO_LANES
#include "FramePipeline.h"

#include <algorithm>
#include <iterator>
#endif

namespace larkvane {

namespace {

#if LARKVANE_TWO_LANES
// The clamp bounds the two-lane path compares with minpd and maxpd (see Lanes.h).
bool boundsSuitTwoLanes(const BlockCoefficients& k) {
    const double bounds[] = {k.threshold, k.speedScale, k.speedScale + k.speedScale};
    return std::all_of(std::begin(bounds), std::end(bounds),
                       [](double b) { return b == b && b != 0.0; });
}

// The two-lane path reads frame n + 1 before it writes frame n. An output that starts where an
// input does, or lies apart from it, cannot tell; one that overlaps an input at an offset would
// read what the plain path has not yet written, or has already overwritten.
template <typename Sample>
bool outputOverlapsAnInputAtAnOffset(const Sample* const* inputs, Sample* const* outputs,
                                     int32_t frames) {
    const auto bytes = static_cast<std::uintptr_t>(frames) * sizeof(Sample);
    for (int o = 0; o < 2; ++o) {
        for (int i = 0; i < 2; ++i) {
            const auto out = reinterpret_cast<std::uintptr_t>(outputs[o]);
            const auto in = reinterpret_cast<std::uintptr_t>(inputs[i]);
            if (out != in && out < in + bytes && in < out + bytes) {
                return true;
            }
        }
    }
    return false;
}
#endif

template <typename Sample>
void processFramesOnSuitablePath(EngineState& state, const BlockCoefficients& k,
                                 const Sample* const* inputs, Sample* const* outputs,
                                 int32_t frames) {
    if (frames <= 0) {
        return;
    }
#if LARKVANE_TWO_LANES
    if (boundsSuitTwoLanes(k) && !outputOverlapsAnInputAtAnOffset(inputs, outputs, frames)) {
        twolane::processFrames(state, k, inputs, outputs, frames);
        return;
    }
#endif
    processFramesPlain(state, k, inputs, outputs, frames);
}

} // namespace

void processFramesOnChosenPath(EngineState& state, const BlockCoefficients& k,
                               const float* const* inputs, float* const* outputs, int32_t frames) {
    processFramesOnSuitablePath(state, k, inputs, outputs, frames);
}

void processFramesOnChosenPath(EngineState& state, const BlockCoefficients& k,
                               const double* const* inputs, double* const* outputs,
                               int32_t frames) {
    processFramesOnSuitablePath(state, k, inputs, outputs, frames);
}

} // namespace larkvane
