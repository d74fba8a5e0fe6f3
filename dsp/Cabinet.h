#pragma once

#include "BlockCoefficients.h"
#include "ChannelState.h"
#include "SmoothingSection.h"
#include "math/Sine.h"

#include <cmath>

namespace larkvane {

constexpr double kHalfPi = 1.5707963267948966;

// One pole of the speaker cascades.
inline double speakerPole(double v, double k, double& aEntry, double& bEntry) {
    return smoothingSection(v, k, aEntry, bEntry);
}

// Lower bound first, so a NaN becomes -pi/2. Our sin, correctly rounded: the same bits on every
// machine.
inline double saturate(double x, math::SineMemo& memo) {
    return math::correctlyRoundedSin(std::fmin(std::fmax(x, -kHalfPi), kHalfPi), memo);
}

// For tests and one-off calls: the audio path passes its channel's memo.
inline double saturate(double x) {
    math::SineMemo none{};
    return saturate(x, none);
}

// Runs the poles j with j < bound, never more than the table holds; a NaN bound runs none.
inline int poleCount(double bound) {
    if (!(bound > 0.0)) {
        return 0;
    }
    if (bound >= kPoleTableSize) {
        return kPoleTableSize;
    }
    return static_cast<int>(std::ceil(bound));
}

inline double lowCut(double s, ChannelState& state, const BlockCoefficients& k) {
    const int poles = poleCount(k.lowPoles);
    if (poles == 0) {
        return s;
    }
    const double inv = 1.0 / k.lowPoles;
    double v = s;
    for (int j = 0; j < poles; ++j) {
        v = speakerPole(v, k.lowCoef, state.lowCutA[j], state.lowCutB[j]);
        s = s - inv * v;
    }
    return s;
}

inline double highCut(double s, ChannelState& state, const BlockCoefficients& k) {
    const int poles = poleCount(k.highPoles);
    for (int j = 0; j < poles; ++j) {
        s = speakerPole(s, k.highCoef, state.highCutA[j], state.highCutB[j]);
    }
    return s;
}

inline double processCabinet(double x, ChannelState& state, const BlockCoefficients& k) {
    const double s = saturate(x, state.sine);
    return highCut(lowCut(s, state, k), state, k) * k.outputGain;
}

} // namespace larkvane
