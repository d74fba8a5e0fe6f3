#include "PresetCommands.h"

#include "AtomicOutput.h"
#include "PresetLocation.h"
#include "RenderError.h"
#include "StandardStreams.h"
#include "tools/text/FileName.h"
#include "tools/text/TextCase.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace larkvane::render {

namespace {

// Saving replaces only what is already a preset of this plug-in, unless told otherwise: a
// mistyped name must not cost a recording. A folder is left for the writer to refuse.
void checkReplaceable(const std::string& path, int32_t pluginId, bool force) {
    struct stat info {};
    if (force || stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return;
    }
    if (!S_ISREG(info.st_mode) || !isPresetOf(readFileStart(path, kPresetHeadBytes), pluginId)) {
        throw RenderError("will not replace '" + path + "' with a preset: it is not a preset of " +
                          "this plug-in; --force (-y) replaces it");
    }
}

// The bank --save-preset writes into: the existing one (a parameter bank of this plug-in),
// else a new one when the file is missing and its name ends in .fxb; none for a program file.
std::optional<Preset> bankToSaveInto(host::PluginHost& plugin, const RenderOptions& o) {
    const std::string& path = o.savePreset;
    struct stat info {};
    const std::vector<uint8_t> head = readFileStart(path, kPresetHeadBytes);
    const bool ourBank = stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                         isPresetOf(head, plugin.uniqueId()) && isBankHead(head);
    std::optional<Preset> existing;
    if (ourBank) {
        // Its other programs are kept; a bank that cannot be read, or holds them all in one
        // opaque chunk, would lose them.
        std::string cause = "it holds one opaque chunk, whose programs cannot be kept apart";
        try {
            existing = readPresetFile(plugin, path);
        } catch (const RenderError& e) {
            cause = std::string("it cannot be read (") + e.what() + "), so its programs cannot " +
                    "be kept";
        }
        if (existing && existing->kind == Preset::Kind::BankParameters) {
            return existing;
        }
        if (!o.force) {
            throw RenderError("will not save into bank '" + path + "': " + cause +
                              "; --force (-y) replaces it");
        }
    }
    // A new file, or one replaced whole: a bank when its name says so.
    if (text::lowercase(text::fileExtension(path)) != "fxb") {
        return std::nullopt;
    }
    Preset bank;
    bank.kind = Preset::Kind::BankParameters;
    return bank;
}

// The saved program's name: --preset-name, else the loaded preset's, else `fallback`.
std::string nameToSave(const host::PluginHost& plugin, const RenderOptions& o,
                       const std::string& fallback) {
    if (!o.presetName.empty()) {
        return o.presetName;
    }
    return o.preset.empty() ? fallback : plugin.programName();
}

// The bytes of the bank with the plug-in's settings as one of its programs (bankSlotFor).
std::vector<uint8_t> bankWithProgram(host::PluginHost& plugin, const RenderOptions& o,
                                     Preset bank) {
    const std::size_t slot = bankSlotFor(bank, o.program, o.savePreset);
    BankProgram program;
    const std::string numbered = "Program " + std::to_string(slot + 1);
    if (text::allDigits(o.presetName)) {
        throw UsageError("--preset-name '" + o.presetName +
                         "': --program would read a name of digits alone as a program number; "
                         "give it a letter too");
    }
    if (!o.presetName.empty()) {
        program.name = o.presetName;
    } else if (slot < bank.programs.size()) {
        // Picked by number, or by a name in the user's spelling of it: the bank's name stays.
        program.name = bank.programs[slot].name;
    } else if (!o.program.empty() && !isProgramNumber(o.program)) {
        program.name = o.program;
    } else {
        program.name = nameToSave(plugin, o, numbered);
        // Taken from a file or a preset, a name --program could not pick by name.
        if (text::allDigits(program.name)) {
            program.name = numbered;
        }
    }
    for (int i = 0; i < plugin.parameterCount(); ++i) {
        program.parameters.push_back(plugin.getParameter(i));
    }
    if (slot < bank.programs.size()) {
        bank.programs[slot] = program;
    } else {
        bank.programs.push_back(program);
    }
    bank.pluginId = plugin.uniqueId();
    bank.pluginVersion = plugin.version();
    return serializeParameterBank(bank);
}

} // namespace

// The --preset file, read and checked against `plugin` once for every instance it goes into.
Preset readPresetFile(host::PluginHost& plugin, const std::string& path) {
    PresetExpectation expected;
    expected.pluginId = plugin.uniqueId();
    expected.parameterCount = plugin.parameterCount();
    expected.chunkSize = plugin.getChunk(true).size();
    return parsePreset(readWholeFile(path, "preset"), path, expected);
}

// `program` picks from the bank, unless it is for the bank --save-preset writes.
Preset readPreset(host::PluginHost& plugin, const std::string& path, const std::string& program,
                  bool programIsForSaving) {
    Preset preset = readPresetFile(plugin, path);
    if (!program.empty() && !programIsForSaving && preset.kind != Preset::Kind::BankParameters) {
        throw RenderError("preset '" + path + "' holds one setting: --program picks from a " +
                          "bank of programs ('FxBk')");
    }
    return preset;
}

void applyPreset(host::PluginHost& plugin, const Preset& preset, const std::string& path,
                 const std::string& program) {
    const auto setParameters = [&plugin](const std::vector<float>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            plugin.setParameter(static_cast<int>(i), values[i]);
        }
    };
    switch (preset.kind) {
    case Preset::Kind::ProgramChunk:
        plugin.setChunk(preset.chunk, true);
        plugin.setProgramName(preset.programName);
        break;
    case Preset::Kind::ProgramParameters:
        setParameters(preset.parameters);
        plugin.setProgramName(preset.programName);
        break;
    case Preset::Kind::BankChunk:
        plugin.setChunk(preset.chunk, false);
        break;
    case Preset::Kind::BankParameters: {
        const BankProgram& chosen = chooseBankProgram(preset, program, path);
        setParameters(chosen.parameters);
        plugin.setProgramName(chosen.name);
        break;
    }
    }
}

// The values a parameter-list preset sets, by index; none for the chunk forms.
std::vector<float> presetValues(const Preset& preset, const std::string& path,
                                const std::string& program) {
    if (preset.kind == Preset::Kind::ProgramParameters) {
        return preset.parameters;
    }
    if (preset.kind == Preset::Kind::BankParameters) {
        return chooseBankProgram(preset, program, path).parameters;
    }
    return {};
}

// A host loads a value outside 0 to 1 as it is; the user hears of it, and of what the plug-in
// made of it, rather than finding out by listening.
void warnOutOfRange(const host::PluginHost& plugin, const std::vector<float>& values,
                    const std::string& path, std::FILE* warnings) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] >= 0.0f && values[i] <= 1.0f) {
            continue;
        }
        const int index = static_cast<int>(i);
        std::fprintf(warnings,
                     "larkvane-render: warning: preset '%s': %s is %.9g, outside 0 to 1; loaded "
                     "as a host loads it, the plug-in holds %.9g ('%s')\n",
                     path.c_str(), plugin.parameterName(index).c_str(),
                     static_cast<double>(values[i]),
                     static_cast<double>(plugin.getParameter(index)),
                     plugin.parameterDisplay(index).c_str());
    }
}

// Whether --save-preset writes a bank, where --program picks the program to save into.
bool savesIntoBank(const std::string& path) {
    return !path.empty() && !namesStandardStream(path) &&
           (text::lowercase(text::fileExtension(path)) == "fxb" ||
            isBankHead(readFileStart(path, kPresetHeadBytes)));
}

void savePreset(host::PluginHost& plugin, const RenderOptions& o) {
    const std::string& path = o.savePreset;
    if (namesStandardStream(path)) {
        Preset preset;
        preset.pluginId = plugin.uniqueId();
        preset.pluginVersion = plugin.version();
        preset.parameterCount = plugin.parameterCount();
        plugin.setProgramName(nameToSave(plugin, o, plugin.programName()));
        preset.programName = plugin.programName();
        preset.chunk = plugin.getChunk(true);
        const std::vector<uint8_t> bytes = serializeProgramChunk(preset);
        AtomicOutput out(path, AtomicOutput::Destination::standardOutput);
        if (!writeAll(out.fd(), bytes.data(), bytes.size())) {
            throw RenderError("cannot write the preset: " + systemError(errno));
        }
        out.commit();
        return;
    }
    for (const std::string& input : o.inputs) {
        if (!namesStandardStream(input) && sameExistingFile(path, input)) {
            throw RenderError("will not write preset '" + path + "': it is an input file");
        }
    }
    checkReplaceable(path, plugin.uniqueId(), o.force);
    if (const std::optional<Preset> bank = bankToSaveInto(plugin, o)) {
        writeWholeFile(path, bankWithProgram(plugin, o, *bank));
        return;
    }
    Preset preset;
    preset.pluginId = plugin.uniqueId();
    preset.pluginVersion = plugin.version();
    preset.parameterCount = plugin.parameterCount();
    plugin.setProgramName(nameToSave(plugin, o, text::withoutExtension(text::fileName(path))));
    preset.programName = plugin.programName();
    preset.chunk = plugin.getChunk(true);
    writeWholeFile(path, serializeProgramChunk(preset));
}

// --list-programs: the programs of a parameter bank, numbered as --program takes them.
void listPrograms(host::PluginHost& plugin, const std::string& given, std::FILE* report) {
    const std::string path = findPreset(given);
    const Preset bank = readPresetFile(plugin, path);
    if (bank.kind == Preset::Kind::BankChunk) {
        throw RenderError("preset '" + path + "' is a bank of one opaque chunk: it lists no " +
                          "programs");
    }
    if (bank.kind != Preset::Kind::BankParameters) {
        throw RenderError("preset '" + path + "' is a program file, not a bank of programs");
    }
    std::string text = "bank " + path + "\n";
    for (std::size_t i = 0; i < bank.programs.size(); ++i) {
        text += (i + 1 < 10 ? " " : "") + std::to_string(i + 1) + "  " + bank.programs[i].name +
                (static_cast<int32_t>(i) == bank.currentProgram ? "  (current)" : "") + "\n";
    }
    std::fputs(text.c_str(), report);
}

} // namespace larkvane::render
