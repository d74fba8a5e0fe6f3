#pragma once

#include "BandSplit.h"
#include "BlockCoefficients.h"
#include "ChannelState.h"
#include "SmoothingSection.h"

#include <algorithm>
#include <cmath>

namespace larkvane {

// Each section smooths more than the one before by this ratio (a hair below (sqrt(5) - 1) / 2).
constexpr double kSectionRatio = 0.618033988749894;

inline double crossoverSection(double u, double c, double& aEntry, double& bEntry) {
    return smoothingSection(u, c, aEntry, bEntry);
}

// Splits x into ten bands, weights them and sums them, highest band first, band 9 last.
inline double weightedBandSum(double x, double* rowA, double* rowB, const BlockCoefficients& k) {
    BandSplit<double> split(x);
    double c = k.stageCoef;
    for (int section = 0; section < kSectionsPerStage; ++section) {
        if (section > 0) {
            c = c * kSectionRatio;
        }
        split.section(c, 1.0 - c, k.bandGain[section], rowA[section], rowB[section]);
    }
    return split.total(k.bandGain[kBandCount - 1]);
}

// Rides the band sum with the channel's shared gain and rate states.
inline double gainComputer(double total, ChannelState& state, const BlockCoefficients& k) {
    const double g = state.compGain;
    const double r = state.compRate;
    const double threshold = k.threshold;
    const double v = total * (g / threshold);
    const double magnitude = std::fabs(v);
    double gain;
    if (magnitude > threshold) {
        const double d = threshold / magnitude;
        double h = r * g;
        if (threshold > d) {
            h = magnitude * threshold + h;
        } else {
            h = h - d;
        }
        gain = h / r;
    } else {
        // Also taken for NaN; the clamp below then brings the gain back to 1.0. The gain recovers
        // by (threshold + 1.1 - |v|) / r^2, and with |v| at most the threshold that is 1.1 / r^2
        // or more: the gain always climbs back towards the clamp at 1.0, never stalls.
        const double q = r * r;
        gain = (((threshold + 1.1) - magnitude) + q * g) / q;
    }
    gain = std::fmax(std::fmin(gain, 1.0), threshold);
    state.compGain = gain;
    const double out = (gain * gain) * v;

    const double rate = (std::fabs(out * k.speedScale) + (r - 1.0) * r) / r;
    state.compRate = std::fmax(std::fmin(rate, k.speedScale + k.speedScale), k.speedScale);
    return out;
}

inline double compressorStage(double x, int stage, ChannelState& state,
                              const BlockCoefficients& k) {
    const double total = weightedBandSum(x, state.stageA[stage], state.stageB[stage], k);
    return gainComputer(total, state, k);
}

// Rows of stages that do not run keep their values for when Compres rises again.
inline double runCompressorStages(double x, ChannelState& state, const BlockCoefficients& k) {
    const int stages = std::min<int>(k.stageCount, kMaxStages);
    for (int stage = 0; stage < stages; ++stage) {
        x = compressorStage(x, stage, state, k);
    }
    return x;
}

} // namespace larkvane
