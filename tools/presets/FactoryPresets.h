#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::presets {

// A setting the plug-in ships with: the parameters a user would --set, over the defaults.
struct FactoryPreset {
    const char* fileName; // without the extension
    const char* programName;
    const char* settings; // NAME=VALUE,... as --set reads it
};

extern const std::vector<FactoryPreset> kFactoryPresets;
constexpr const char* kFactoryBankName = "larkvane-factory.fxb";

// The ten values of a factory preset: the parameter table's defaults with its settings applied.
std::vector<float> factoryValues(const FactoryPreset& preset);

struct PresetFileBytes {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Every factory preset as an 'FxCk' program file, then all of them as one 'FxBk' bank whose
// current program is the first.
std::vector<PresetFileBytes> factoryPresetFiles();

} // namespace larkvane::presets
