#pragma once

#include "core/SoundWords.h"
#include "dsp/ParameterIndex.h"

namespace larkvane::analyze {

// What a setting makes the engine run: the figures the editor shows too.
using DerivedFigures = SettingFigures;

// Derived by the engine's own block set-up from the values the plug-in holds.
inline DerivedFigures deriveFigures(const ParameterValues& values, float sampleRate) {
    return settingFigures(values, sampleRate);
}

} // namespace larkvane::analyze
