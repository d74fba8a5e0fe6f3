#pragma once

#include "core/ToneMeasurement.h"

#include <vector>

namespace larkvane::analyze {

using larkvane::kSilenceDecibels;
using larkvane::planTone;
using larkvane::ToneLevels;
using larkvane::TonePlan;

// The C library's sin, cos, pow, log2 and log10: what --analyze has always measured with.
extern const ToneMaths kLibraryMaths;

// `signal` holds exactly plan.frames samples of the steady response to the tone.
inline ToneLevels measureTone(const std::vector<double>& signal, const TonePlan& plan) {
    return larkvane::measureTone(signal, plan, kLibraryMaths);
}

// 20 log10 with silence reported as a finite floor rather than minus infinity.
inline double toDecibels(double amplitude) {
    return larkvane::toDecibels(amplitude, kLibraryMaths);
}

} // namespace larkvane::analyze
