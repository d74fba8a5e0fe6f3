#pragma once

#include <cstdint>
#include <optional>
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

// The factory preset of that slug as --set and --compare take it: the values that differ from
// the defaults, in parameter order, each in the fewest digits that read back as its float
// ("compres=0,hspeakr=0.4,lspeakr=0.2"; "" for the defaults). Empty optional: no such preset.
std::optional<std::string> factoryPresetChanges(const std::string& slug);

} // namespace larkvane::presets
