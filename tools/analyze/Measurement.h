#pragma once

#include "DerivedFigures.h"
#include "core/ToneMeasurement.h"
#include "tools/text/ParameterAssignment.h"

#include <optional>
#include <string>
#include <vector>

namespace larkvane::analyze {

using larkvane::ResponsePoint;
using larkvane::TransferPoint;

struct MeasureOptions {
    float sampleRate = 44100.0f;
    bool doublePath = false; // 64-bit processing instead of the 32-bit (dithered) one
    double responseLevelDbfs = -40.0;
    int stepsPerOctave = 12;
    bool larkvaneFigures = true; // false: a foreign module, whose parameters mean nothing to us
};

// One setting as measured: what the plug-in reports about it, and its two curves.
struct MeasuredSetting {
    std::string label;
    std::vector<std::string> names;
    std::vector<std::string> displays;
    std::vector<float> values;             // every parameter's
    std::optional<DerivedFigures> figures; // Larkvane's only

    std::vector<ResponsePoint> response;
    std::vector<TransferPoint> transfer; // each level a note of its own, from silence
    std::vector<TransferPoint> sweep;    // the same levels as one rising tone
};

// Loads a fresh instance for each curve, applies `assignments` in order and measures through the
// module's exported entry. False with a message when the module does not load.
bool measureSetting(const std::string& modulePath, const std::vector<text::Assignment>& assignments,
                    const MeasureOptions& options, MeasuredSetting& result, std::string& error);

} // namespace larkvane::analyze
