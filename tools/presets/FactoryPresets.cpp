/*
 * Turns the built-in presets into the bytes of preset files. factoryValues() lays each settings
 * string over the parameter table's defaults, and factoryPresetFiles() serializes the result
 * twice: as a program file of its own and as one entry of a bank. The order of kFactoryPresets is
 * thus the order of the program files and of the bank's programs.
 */
#include "FactoryPresets.h"

#include "core/ParameterTable.h"
#include "tools/render/PresetFile.h"
#include "tools/text/ParameterAssignment.h"
#include "vst/Larkvane.h"

#include <stdexcept>

namespace larkvane::presets {

// The descriptor's version, which every preset file records beside the plug-in's ID.
constexpr int32_t kDescriptorVersion = 1;

const std::vector<FactoryPreset> kFactoryPresets = {
    {"default", "Default", ""},
    {"clean-and-dark", "Clean and dark", "compres=0,hspeakr=0.4,lspeakr=0.2"},
    {"heavy-and-bright", "Heavy and bright", "compres=0.9,speed=0.3,hspeakr=1,lspeakr=0.6"},
};

std::vector<float> factoryValues(const FactoryPreset& preset) {
    std::vector<std::string> names;
    std::vector<float> values;
    for (const ParameterInfo& row : kParameterTable) {
        names.emplace_back(row.name);
        values.push_back(row.defaultValue);
    }
    std::vector<text::Assignment> assignments;
    std::string error;
    // The settings are compiled in, so one that does not parse is a programming error, hence
    // logic_error.
    if (!text::parseAssignmentList(preset.settings, names, assignments, error)) {
        throw std::logic_error(std::string("factory preset ") + preset.fileName + ": " + error);
    }
    // Assignments carry an index into the table, so parameters not named keep their defaults:
    // "clean-and-dark" replaces three of the ten values.
    for (const text::Assignment& a : assignments) {
        values[static_cast<std::size_t>(a.index)] = a.value;
    }
    return values;
}

std::vector<PresetFileBytes> factoryPresetFiles() {
    render::Preset bank;
    bank.pluginId = kUniqueId;
    bank.pluginVersion = kDescriptorVersion;
    std::vector<PresetFileBytes> files;
    for (const FactoryPreset& preset : kFactoryPresets) {
        render::Preset program;
        program.pluginId = kUniqueId;
        program.pluginVersion = kDescriptorVersion;
        program.programName = preset.programName;
        program.parameters = factoryValues(preset);
        files.push_back(
            {std::string(preset.fileName) + ".fxp", render::serializeProgramParameters(program)});
        bank.programs.push_back({program.programName, program.parameters});
    }
    files.push_back({kFactoryBankName, render::serializeParameterBank(bank)});
    return files;
}

} // namespace larkvane::presets
