#pragma once

#include <cstddef>
#include <vector>

namespace larkvane::analyze {

// A test tone that fits a whole number of cycles into the measured span, so the fundamental and
// its harmonics are exactly orthogonal there and need no window.
struct TonePlan {
    double frequency;   // the exact frequency played, close to the one asked for
    int cycles;         // whole cycles in the measured span
    std::size_t frames; // length of the measured span
};

// At least minCycles cycles and minSeconds long.
TonePlan planTone(double wantedFrequency, double sampleRate, int minCycles, double minSeconds);

struct ToneLevels {
    double fundamental; // peak amplitude of the fundamental
    double harmonics;   // root-sum-square of the peak amplitudes of harmonics 2..20 below Nyquist
    double residualRms; // RMS of everything but DC and the fundamental
};

// `signal` holds exactly plan.frames samples of the steady response to the tone.
ToneLevels measureTone(const std::vector<double>& signal, const TonePlan& plan);

// 20 log10 with silence reported as a finite floor rather than minus infinity.
double toDecibels(double amplitude);
constexpr double kSilenceDecibels = -400.0;

} // namespace larkvane::analyze
