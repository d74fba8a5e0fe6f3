#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::presets {

constexpr const char* kFactoryBankName = "larkvane-factory.fxb";

struct PresetFileBytes {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Every factory preset of the plug-in core as an 'FxCk' program file named after its slug, then
// all of them as one 'FxBk' bank whose current program is the first.
std::vector<PresetFileBytes> factoryPresetFiles();

} // namespace larkvane::presets
