#pragma once

#include "ParameterTable.h"

#include <array>
#include <cstddef>

namespace larkvane {

// A setting the plug-in ships with, in every format: the LV2 bundle's presets, the .fxp and .fxb
// files, and the programs of the other bindings all come from this table.
struct FactoryPreset {
    const char* slug; // file name and URI part: lower case, digits and '-'
    const char* programName;
    std::array<float, kParameterCount> values;
};

constexpr std::array<float, kParameterCount> tableDefaults() {
    std::array<float, kParameterCount> values{};
    for (const ParameterInfo& row : kParameterTable) {
        values[row.index] = row.defaultValue;
    }
    return values;
}

struct PresetChange {
    ParameterIndex index;
    float value;
};

// The defaults with a few values changed: how a preset is thought of, and how it reads here.
template <std::size_t Count>
constexpr std::array<float, kParameterCount> defaultsWith(const PresetChange (&changes)[Count]) {
    std::array<float, kParameterCount> values = tableDefaults();
    for (const PresetChange& change : changes) {
        values[change.index] = change.value;
    }
    return values;
}

constexpr PresetChange kCleanAndDarkChanges[] = {
    {kCompres, 0.0f}, {kHSpeakr, 0.4f}, {kLSpeakr, 0.2f}};
constexpr PresetChange kHeavyAndBrightChanges[] = {
    {kCompres, 0.9f}, {kSpeed, 0.3f}, {kHSpeakr, 1.0f}, {kLSpeakr, 0.6f}};

// The first is the one a fresh instance starts from: the defaults.
constexpr std::array<FactoryPreset, 3> kFactoryPresets = {{
    {"default", "Default", tableDefaults()},
    {"clean-and-dark", "Clean and dark", defaultsWith(kCleanAndDarkChanges)},
    {"heavy-and-bright", "Heavy and bright", defaultsWith(kHeavyAndBrightChanges)},
}};

} // namespace larkvane
