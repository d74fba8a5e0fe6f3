/*
 * Turns the core's table of factory presets into preset files held in memory, or one of its
 * entries into settings text. Nothing is written to disk here; the caller gets names and bytes.
 */
#include "PresetFiles.h"

#include "core/FactoryPresets.h"
#include "core/PluginIdentity.h"
#include "tools/render/PresetFile.h"

#include <cstdio>
#include <cstdlib>

namespace larkvane::presets {

// The descriptor's version, which every preset file records beside the plug-in's ID.
constexpr int32_t kDescriptorVersion = 1;

std::vector<PresetFileBytes> factoryPresetFiles() {
    render::Preset bank;
    bank.pluginId = kVst2UniqueId;
    bank.pluginVersion = kDescriptorVersion;
    std::vector<PresetFileBytes> files;
    for (const FactoryPreset& preset : kFactoryPresets) {
        render::Preset program;
        program.pluginId = kVst2UniqueId;
        program.pluginVersion = kDescriptorVersion;
        program.programName = preset.programName;
        program.parameters.assign(preset.values.begin(), preset.values.end());
        files.push_back(
            {std::string(preset.slug) + ".fxp", render::serializeProgramParameters(program)});
        // The bank collects the same name and values as the single file, in table order, and is
        // serialized after the loop, once it holds them all.
        bank.programs.push_back({program.programName, program.parameters});
    }
    files.push_back({kFactoryBankName, render::serializeParameterBank(bank)});
    return files;
}

namespace {

// Tries one significant digit, then two, until the text reads back as the same float: 0.4f is done
// at "0.4". Nine digits identify any finite float, so the search ends there.
std::string shortestText(float value) {
    char text[32];
    for (int digits = 1;; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value || digits == 9) {
            return text;
        }
    }
}

} // namespace

std::optional<std::string> factoryPresetChanges(const std::string& slug) {
    for (const FactoryPreset& preset : kFactoryPresets) {
        if (slug != preset.slug) {
            continue;
        }
        std::string changes;
        for (const ParameterInfo& row : kParameterTable) {
            const float value = preset.values[row.index];
            // An exact comparison, so even the smallest departure from the default is listed.
            if (value != row.defaultValue) {
                changes += (changes.empty() ? "" : ",") + std::string(row.symbol) + "=" +
                           shortestText(value);
            }
        }
        return changes;
    }
    return std::nullopt;
}

} // namespace larkvane::presets
