/*
 * Works out the values the app starts from and turns values back into text. withPreset gives a
 * whole setting from a preset, and applySettingText then changes single parameters in it, so the
 * preset has to come first or it would overwrite them. Problems are thrown as render errors, with
 * UsageError for a bad --set text.
 */
#include "StartSettings.h"

#include "core/FactoryPresets.h"
#include "core/PluginIdentity.h"
#include "core/StateChunk.h"
#include "tools/render/AtomicOutput.h"
#include "tools/render/PresetCommands.h"
#include "tools/render/PresetFile.h"
#include "tools/render/PresetLocation.h"
#include "tools/render/RenderError.h"
#include "tools/text/ParameterAssignment.h"
#include "tools/text/TextCase.h"

#include <algorithm>
#include <cstdio>

namespace larkvane::live {

namespace {

// "Heavy and bright" and "heavy_and_bright" are the slug "heavy-and-bright".
std::string asSlug(std::string name) {
    name = text::lowercase(name);
    std::replace(name.begin(), name.end(), ' ', '-');
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

const FactoryPreset* findFactoryPreset(const std::string& given) {
    const std::string slug = asSlug(given);
    // The table's names go through the same folding as the given one, so case, spaces and
    // underscores make no difference.
    for (const FactoryPreset& preset : kFactoryPresets) {
        if (slug == preset.slug || slug == asSlug(preset.programName)) {
            return &preset;
        }
    }
    return nullptr;
}

ParameterValues fromPresetFile(const ParameterValues& current, const std::string& path,
                               const std::string& program) {
    render::PresetExpectation expected;
    expected.pluginId = kVst2UniqueId;
    expected.parameterCount = kParameterCount;
    expected.chunkSize = kChunkSize;
    const render::Preset preset =
        render::parsePreset(render::readWholeFile(path, "preset"), path, expected);
    // Only a bank with parameter lists has programs to choose from, so a program given for another
    // kind is an error rather than silently ignored.
    if (!program.empty() && preset.kind != render::Preset::Kind::BankParameters) {
        throw render::RenderError("preset '" + path + "' holds one setting: --program picks " +
                                  "from a bank of programs ('FxBk')");
    }
    // A chunk holds the whole setting, so nothing of `current` remains.
    if (!preset.chunk.empty()) {
        return decodeChunk(preset.chunk.data());
    }
    ParameterValues values = current;
    const std::vector<float> listed = render::presetValues(preset, path, program);
    // Copies the shorter of the two lengths: a list of 8 values for 10 parameters would leave the
    // last two as they were in `current`, and surplus values are dropped.
    std::copy_n(listed.begin(), std::min(listed.size(), values.size()), values.begin());
    return values;
}

} // namespace

std::vector<std::string> parameterNames() {
    std::vector<std::string> names;
    names.reserve(kParameterTable.size());
    for (const ParameterInfo& row : kParameterTable) {
        names.emplace_back(row.name);
    }
    return names;
}

ParameterValues withPreset(const ParameterValues& current, const std::string& given,
                           const std::string& program) {
    std::string path;
    // Preset files win over factory names. Only when no file is found is the factory table tried,
    // and if that fails too the bare throw passes on findPreset's own error, which tells the user
    // more about the search.
    try {
        path = render::findPreset(given);
    } catch (const render::RenderError&) {
        const FactoryPreset* factory = findFactoryPreset(given);
        if (factory == nullptr) {
            throw;
        }
        if (!program.empty()) {
            throw render::RenderError("preset '" + given + "' holds one setting: --program " +
                                      "picks from a bank of programs ('FxBk')");
        }
        return factory->values;
    }
    return fromPresetFile(current, path, program);
}

// The full list is parsed before the first value is stored, so an error leaves `values` untouched.
void applySettingText(ParameterValues& values, const std::string& text) {
    std::vector<text::Assignment> assignments;
    std::string error;
    if (!text::parseAssignmentList(text, parameterNames(), assignments, error)) {
        throw render::UsageError("--set " + error);
    }
    for (const text::Assignment& a : assignments) {
        values[static_cast<std::size_t>(a.index)] = a.value;
    }
}

std::string settingText(const ParameterValues& values) {
    std::string text;
    for (const ParameterInfo& row : kParameterTable) {
        // The comma goes before an item, not after it, so the list has none at its end. A float
        // 0.6 is written as 0.600000024.
        char item[64];
        // Nine significant digits give back the exact 32-bit value when read again.
        std::snprintf(item, sizeof item, "%s%s=%.9g", text.empty() ? "" : ",", row.symbol,
                      static_cast<double>(values[row.index]));
        text += item;
    }
    return text;
}

} // namespace larkvane::live
