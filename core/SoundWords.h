#pragma once

#include "dsp/ParameterIndex.h"

#include <string>
#include <vector>

namespace larkvane {

// What a setting makes the engine run, in the terms a player cares about: derived by the
// engine's own block set-up, so the editor, --analyze's caption and its CSV never disagree.
struct SettingFigures {
    double sampleRate;  // the rate the engine works with (an unusable one falls back)
    int stages;         // compressor stages per sample
    double threshold;   // compressor threshold, linear
    int lowCutPoles;    // poles the low-cut speaker cascade runs
    int highCutPoles;   // poles the high-cut speaker cascade runs
    double outputGain;  // linear
    double toneGain[5]; // Presnce, High, Mid, Low, Sub: the weight of the band each sets, linear
};

SettingFigures settingFigures(const ParameterValues& values, float sampleRate);

// 20 log10(amplitude) from plain double operations (no C library logarithm), within a few
// units in the last place: -inf for 0 and below, NaN for NaN.
double decibelsOf(double amplitude);

// "-3.0 dB": one decimal, as printf's "%.1f" rounds (a value just below 1 reads "-0.0 dB");
// with `plus`, a positive level reads "+1.5 dB". "off" for an amplitude of 0 or below.
std::string decibelText(double amplitude, bool plus = false);
std::string stagesText(int stages); // "no stages", "1 stage", "4 stages"
std::string polesText(int poles);   // "1 pole", "29 poles"

// The words shown for one parameter's value, a line each: stages and threshold for Compres,
// the band's level for the tone bands, poles for the speaker cascades, the level for Output,
// and the plain value where the sound has no simpler word (Speed).
std::vector<std::string> valueWords(ParameterIndex index, const SettingFigures& figures,
                                    const ParameterValues& values);

} // namespace larkvane
