#pragma once

#include "dsp/ParameterIndex.h"

namespace larkvane::analyze {

// What a setting makes the engine run, in the terms a user cares about.
struct DerivedFigures {
    double sampleRate; // the rate the engine works with (an unusable one falls back)
    int stages;        // compressor stages per sample
    double threshold;  // compressor threshold, linear
    int lowCutPoles;   // poles the low-cut speaker cascade runs
    int highCutPoles;  // poles the high-cut speaker cascade runs
};

// Derived by the engine's own block set-up from the values the plug-in holds.
DerivedFigures deriveFigures(const ParameterValues& values, float sampleRate);

} // namespace larkvane::analyze
