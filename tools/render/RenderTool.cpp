#include "RenderTool.h"

#include "AtomicOutput.h"
#include "AudioFormat.h"
#include "BatchRender.h"
#include "DemoSignal.h"
#include "Interruption.h"
#include "ParameterSettings.h"
#include "PresetFile.h"
#include "PresetLocation.h"
#include "Progress.h"
#include "RenderError.h"
#include "RenderLoop.h"
#include "SoundFile.h"
#include "StandardStreams.h"
#include "StereoSource.h"
#include "tools/host/ModuleLocation.h"
#include "tools/host/PluginHost.h"
#include "tools/text/FileName.h"
#include "tools/text/TextCase.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larkvane::render {

namespace {

constexpr const char* kDemoName = "larkvane-demo";

// Some files of a run over several failed; each has been reported already.
struct SeveralFailed {
    int status;
};

std::unique_ptr<host::PluginHost> loadPlugin(const RenderOptions& o) {
    std::string error;
    const std::string path = host::chooseModule(o.plugin, error);
    if (path.empty()) {
        throw RenderError(error);
    }
    auto plugin = host::PluginHost::load(path, error, o.instance);
    if (!plugin) {
        throw RenderError(error);
    }
    if (o.plugin.empty()) {
        const std::string refusal = host::notLarkvane(path, plugin->uniqueId());
        if (!refusal.empty()) {
            throw RenderError(refusal);
        }
    }
    return plugin;
}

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

// `plugin` set as the options ask: the preset (read already, when they name one), then --set.
// With `warnings`, a preset value outside 0 to 1 is reported there.
void configure(host::PluginHost& plugin, const RenderOptions& o,
               const std::optional<Preset>& preset, std::FILE* warnings = nullptr) {
    if (preset) {
        applyPreset(plugin, *preset, o.preset, o.program);
        if (warnings != nullptr) {
            warnOutOfRange(plugin, presetValues(*preset, o.preset, o.program), o.preset, warnings);
        }
    }
    for (const std::string& text : o.settings) {
        applySettings(plugin, text);
    }
}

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

// Whether --save-preset writes a bank, where --program picks the program to save into.
bool savesIntoBank(const std::string& path) {
    return !path.empty() && !namesStandardStream(path) &&
           (text::lowercase(text::fileExtension(path)) == "fxb" ||
            isBankHead(readFileStart(path, kPresetHeadBytes)));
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
    if (!o.presetName.empty()) {
        program.name = o.presetName;
    } else if (!o.program.empty() && !isProgramNumber(o.program)) {
        program.name = o.program;
    } else if (slot < bank.programs.size()) {
        program.name = bank.programs[slot].name;
    } else {
        program.name = nameToSave(plugin, o, "Program " + std::to_string(slot + 1));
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
    if (!o.input.empty() && !namesStandardStream(o.input) && sameExistingFile(path, o.input)) {
        throw RenderError("will not write preset '" + path + "': it is the input file");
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

std::unique_ptr<StereoSource> openSource(const RenderOptions& o) {
    if (!o.input.empty()) {
        return std::make_unique<FileSource>(o.input);
    }
    return std::make_unique<MemorySource>(
        demoRiff(), kDemoSampleRate, AudioFormat{SF_FORMAT_WAV, SF_FORMAT_PCM_24}, "built-in demo");
}

// Any entry, a dangling link included: --no-clobber keeps what is there.
bool pathExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

struct OutputPlan {
    std::string path;
    AudioFormat format;
};

std::optional<std::string> given(const std::string& option) {
    return option.empty() ? std::nullopt : std::optional<std::string>(option);
}

// What --format and --bits choose for `outputPath` ("" when the name says nothing yet).
AudioFormat outputFormat(const RenderOptions& o, const std::string& outputPath, AudioFormat input) {
    return chooseOutputFormat(given(o.format), given(o.bits), outputPath, input);
}

// Whether standard input carries something: a pipe, a socket or a file (a terminal or
// /dev/null carries nothing to render).
bool standardInputCarriesData() {
    struct stat info {};
    return fstat(STDIN_FILENO, &info) == 0 &&
           (S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode) || S_ISSOCK(info.st_mode));
}

// What the command line alone shows to be wrong with the output, before any file is opened.
void checkOutputRequest(const RenderOptions& o) {
    if (namesStandardStream(o.input) && o.output.empty()) {
        throw UsageError("reading standard input: name the output with -o (-o - for standard "
                         "output)");
    }
    outputFormat(o, o.output, AudioFormat{SF_FORMAT_WAV, SF_FORMAT_PCM_24});
}

OutputPlan planOutput(const RenderOptions& o, const StereoSource& source) {
    OutputPlan plan;
    if (!o.output.empty()) {
        plan.path = o.output;
        plan.format = outputFormat(o, plan.path, source.format());
    } else {
        // The name follows the format, so choose the format from the input alone first.
        plan.format = outputFormat(o, "", source.format());
        plan.path = o.input.empty()
                        ? std::string(kDemoName) + "." + extensionOf(plan.format.container)
                        : defaultOutputPath(o.input, plan.format.container);
    }
    if (!o.input.empty() && !namesStandardStream(o.input) && !namesStandardStream(plan.path) &&
        sameExistingFile(plan.path, o.input)) {
        throw UsageError("will not write '" + plan.path +
                         "': it is the input file; name "
                         "another output with -o");
    }
    return plan;
}

// Renders `o.input` (or the demo) through `plugin` into its output; `begin` hears the frames
// to render, `progress` the frames done.
RenderSummary renderToOutput(host::PluginHost& plugin, const RenderOptions& o,
                             const std::function<void(int64_t)>& begin,
                             const std::function<void(int64_t)>& progress) {
    auto source = openSource(o);
    const OutputPlan plan = planOutput(o, *source);
    RenderSummary summary;
    summary.input = source->description();
    summary.output = namesStandardStream(plan.path) ? "standard output" : plan.path;
    if (o.noClobber && !namesStandardStream(plan.path) && pathExists(plan.path)) {
        summary.kept = true;
        return summary;
    }
    RenderSettings settings;
    settings.doublePath = o.doublePath;
    settings.blockFrames = o.blockFrames;
    settings.tailFrames = std::llround(o.tailSeconds * source->sampleRate());
    settings.prerollFrames = o.prerollFrames;
    settings.inputGain = o.gainDb == 0.0 ? 1.0 : decibelsToGain(o.gainDb);
    settings.normalizePeak = o.normalize ? decibelsToGain(o.normalizeDbfs) : 0.0;
    if (settings.doublePath && !plugin.canDoubleReplacing()) {
        throw RenderError("plug-in '" + plugin.modulePath() + "' has no 64-bit path");
    }

    WriteOptions writing;
    writing.tpdfDither = o.dither == "tpdf";
    writing.keepExisting = o.noClobber;
    SoundWriter sink(plan.path, plan.format, source->sampleRate(), writing);
    begin(source->frames() + settings.tailFrames);
    const auto started = std::chrono::steady_clock::now();
    plugin.start(static_cast<float>(source->sampleRate()), settings.blockFrames);
    RenderStats stats;
    try {
        stats = renderThrough(plugin, *source, sink, settings, progress);
    } catch (...) {
        plugin.stop();
        throw;
    }
    plugin.stop();
    sink.commit();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

    summary.seconds = static_cast<double>(stats.frames) / source->sampleRate();
    summary.peak = stats.peak;
    summary.wallSeconds = took.count();
    summary.module = host::fullPath(plugin.modulePath());
    const int e = plan.format.encoding;
    summary.integerFile = e != SF_FORMAT_FLOAT && e != SF_FORMAT_DOUBLE && e != SF_FORMAT_VORBIS;
    summary.nonFiniteInputs = stats.nonFiniteInputs;
    return summary;
}

// One file, or the demo; the summary goes to `report`, beside the progress bar.
void render(host::PluginHost& plugin, const RenderOptions& o, std::FILE* report) {
    std::optional<ProgressBar> bar;
    RenderSummary summary;
    planOutputs(1);
    try {
        summary = renderToOutput(
            plugin, o, [&](int64_t total) { bar.emplace(!o.quiet && stderrIsTerminal(), total); },
            [&bar](int64_t done) { bar->update(done); });
    } catch (...) {
        if (bar) {
            bar->finish();
        }
        throw;
    }
    if (bar) {
        bar->finish();
    }
    if (!o.quiet) {
        std::fprintf(report, "%s\n", summaryLine(summary).c_str());
    } else if (summary.nonFiniteInputs > 0) {
        // Not quiet about input that did not render as it reads.
        std::fprintf(report, "larkvane-render: warning: %s%s\n", summary.input.c_str(),
                     nonFiniteNote(summary.nonFiniteInputs).c_str());
    }
}

// Whether -o names a folder: one that exists, or a name ending in a slash.
bool namesFolder(const std::string& output) {
    struct stat info {};
    return !output.empty() &&
           (output.back() == '/' || (stat(output.c_str(), &info) == 0 && S_ISDIR(info.st_mode)));
}

// One input goes into a folder only when the name says so with its slash: a folder where a
// file's name was meant stays an error.
bool rendersSeveral(const RenderOptions& o) {
    return o.inputs.size() > 1 ||
           (o.inputs.size() == 1 && !o.output.empty() && o.output.back() == '/');
}

// What the command line alone shows to be wrong with a run over several files.
void checkBatchRequest(const RenderOptions& o) {
    for (const std::string& input : o.inputs) {
        if (namesStandardStream(input)) {
            throw UsageError("standard input (-) is read alone: it cannot be one of several "
                             "inputs");
        }
    }
    if (!o.output.empty() && !namesFolder(o.output)) {
        throw UsageError("with several inputs, -o names a folder, and '" + o.output + "' is none");
    }
    outputFormat(o, "", AudioFormat{SF_FORMAT_WAV, SF_FORMAT_PCM_24});
}

// Where each input goes and how long it is. Inputs that do not open fail on their own turn.
std::vector<BatchFile> planBatch(const RenderOptions& o) {
    std::vector<BatchFile> files;
    for (const std::string& input : o.inputs) {
        BatchFile file;
        file.input = input;
        try {
            FileSource source(input);
            const AudioFormat format = outputFormat(o, "", source.format());
            file.output = o.output.empty() ? defaultOutputPath(input, format.container)
                                           : outputPathIn(o.output, input, format.container);
            file.frames = source.frames() + std::llround(o.tailSeconds * source.sampleRate());
        } catch (const RenderError& e) {
            file.failure = e.what();
            file.failureIsUsage = dynamic_cast<const UsageError*>(&e) != nullptr;
        }
        files.push_back(file);
    }
    // Two files into one output, or one file's output over another's input, would make a
    // result depend on the order: refused before anything is written.
    std::map<std::string, const BatchFile*> outputs;
    for (const BatchFile& file : files) {
        if (file.output.empty()) {
            continue;
        }
        const auto [at, added] = outputs.emplace(file.output, &file);
        if (!added) {
            throw UsageError("'" + at->second->input + "' and '" + file.input +
                             "' would both be written to '" + file.output + "'");
        }
        for (const BatchFile& other : files) {
            if (&other != &file &&
                (other.input == file.output || sameExistingFile(file.output, other.input))) {
                throw UsageError("'" + file.output + "', the output of '" + file.input +
                                 "', is an input of this run");
            }
        }
    }
    return files;
}

// Every input on an instance of its own, made on a fresh thread, as rendering it alone does.
// Returns the exit status.
int renderSeveral(const RenderOptions& o, const std::optional<Preset>& preset,
                  const std::string& modulePath, std::FILE* errors) {
    if (!o.output.empty() && o.output.back() == '/' &&
        !namesFolder(o.output.substr(0, o.output.size() - 1))) {
        throw RenderError("cannot write into '" + o.output + "': no such folder");
    }
    const std::vector<BatchFile> files = planBatch(o);
    planOutputs(static_cast<int>(files.size()));
    const auto renderFile = [&o, &preset,
                             &modulePath](const BatchFile& file,
                                          const std::function<void(int64_t)>& progress) {
        RenderOptions one = o;
        one.input = file.input;
        one.output = file.output;
        one.plugin = modulePath;
        auto plugin = loadPlugin(one);
        configure(*plugin, one, preset);
        return renderToOutput(
            *plugin, one, [](int64_t) {}, progress);
    };
    const BatchOutcome outcome = renderBatch(files, o.jobs, o.quiet, renderFile, errors);
    const std::string kept =
        outcome.kept > 0 ? ", " + std::to_string(outcome.kept) + " kept (--no-clobber)" : "";
    if (outcome.failed > 0) {
        std::fprintf(errors, "larkvane-render: %d of %zu files failed, %d rendered%s\n",
                     outcome.failed, files.size(), outcome.rendered, kept.c_str());
    } else if (!o.quiet) {
        std::fprintf(errors, "%d files rendered%s\n", outcome.rendered, kept.c_str());
    }
    return outcome.status;
}

void run(const RenderOptions& asked, std::FILE* report, std::FILE* errors) {
    RenderOptions o = asked;
    const bool several = rendersSeveral(o);
    if (!several && !o.inputs.empty()) {
        o.input = o.inputs.front();
    }
    if (o.demo && (!o.inputs.empty() || !o.input.empty())) {
        throw UsageError("--demo renders the built-in demo: leave out the input '" +
                         (o.input.empty() ? o.inputs.front() : o.input) + "'");
    }
    if (!o.program.empty() && o.preset.empty() && o.savePreset.empty()) {
        throw UsageError("--program picks a program of a --preset bank, or of the --save-preset "
                         "bank to save into");
    }
    if (!o.presetName.empty() && o.savePreset.empty()) {
        throw UsageError("--preset-name names the program --save-preset saves; there is none");
    }
    if (namesStandardStream(o.savePreset) && namesStandardStream(o.output)) {
        throw UsageError("--save-preset - and -o - would both write standard output");
    }
    if (several) {
        checkBatchRequest(o);
    } else {
        checkOutputRequest(o);
    }
    // Listing or saving alone is a complete request; the demo renders only when nothing else
    // was asked for, or --demo asks for it.
    const bool noInput = o.inputs.empty() && o.input.empty();
    const bool nothingToRender =
        noInput && !o.demo && (o.list || !o.savePreset.empty() || !o.listPrograms.empty());
    if (noInput && !o.demo && !nothingToRender && standardInputCarriesData()) {
        throw UsageError("standard input is a pipe or a file, and no input is named: give - to "
                         "render it (larkvane-render - -o OUT), or --demo for the built-in demo");
    }
    auto plugin = loadPlugin(o);
    std::optional<Preset> preset;
    if (!o.preset.empty()) {
        o.preset = findPreset(o.preset);
        preset = readPreset(*plugin, o.preset, o.program, savesIntoBank(o.savePreset));
    }
    configure(*plugin, o, preset, errors);
    if (!o.listPrograms.empty()) {
        listPrograms(*plugin, o.listPrograms,
                     namesStandardStream(o.output) || namesStandardStream(o.savePreset) ? errors
                                                                                        : report);
    }
    if (o.list) {
        // Standard output may be carrying the audio.
        std::fprintf(namesStandardStream(o.output) || namesStandardStream(o.savePreset) ? errors
                                                                                        : report,
                     "module %s\n%s", host::fullPath(plugin->modulePath()).c_str(),
                     parameterTable(*plugin).c_str());
    }
    if (!o.savePreset.empty()) {
        savePreset(*plugin, o);
    }
    if (nothingToRender) {
        return;
    }
    if (several) {
        // This instance stays, so the module stays loaded between files; each file's thread
        // makes instances of its own.
        const std::string modulePath = host::fullPath(plugin->modulePath());
        if (const int status = renderSeveral(o, preset, modulePath, errors); status != 0) {
            throw SeveralFailed{status};
        }
        return;
    }
    render(*plugin, o, errors);
}

// Every failure the tool reports, as the exit status (after the message on `errors`).
int reportFailure(std::FILE* errors) {
    try {
        throw;
    } catch (const SeveralFailed& failed) {
        // Each failure has had its message.
        return failed.status;
    } catch (const BrokenPipe&) {
        return 128 + SIGPIPE;
    } catch (const UsageError& e) {
        std::fprintf(errors, "larkvane-render: %s\n", e.what());
        return 2;
    } catch (const RenderError& e) {
        std::fprintf(errors, "larkvane-render: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(errors, "larkvane-render: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(errors, "larkvane-render: %s\n", e.what());
    }
    return 1;
}

} // namespace

int readPresetSettings(const RenderOptions& options, std::vector<text::Assignment>& settings,
                       std::FILE* errors) {
    try {
        RenderOptions o = options;
        auto plugin = loadPlugin(o);
        o.preset = findPreset(o.preset);
        const Preset preset = readPreset(*plugin, o.preset, o.program, false);
        applyPreset(*plugin, preset, o.preset, o.program);
        warnOutOfRange(*plugin, presetValues(preset, o.preset, o.program), o.preset, errors);
        settings.clear();
        for (int i = 0; i < plugin->parameterCount(); ++i) {
            settings.push_back({plugin->parameterName(i), i, plugin->getParameter(i)});
        }
        return 0;
    } catch (...) {
        return reportFailure(errors);
    }
}

int runRenderTool(const RenderOptions& options, std::FILE* report, std::FILE* errors) {
    handleInterruptions();
    try {
        run(options, report, errors);
        return 0;
    } catch (...) {
        return reportFailure(errors);
    }
}

} // namespace larkvane::render
