#include "RenderTool.h"

#include "AtomicOutput.h"
#include "AudioFormat.h"
#include "BatchRender.h"
#include "DemoSignal.h"
#include "Interruption.h"
#include "ParameterSettings.h"
#include "PresetCommands.h"
#include "PresetFile.h"
#include "PresetLocation.h"
#include "Progress.h"
#include "RenderError.h"
#include "RenderLoop.h"
#include "RenderRates.h"
#include "ResampledStreams.h"
#include "Resampler.h"
#include "SoundFile.h"
#include "StandardStreams.h"
#include "StereoSource.h"
#include "core/PluginIdentity.h"
#include "tools/host/ModuleLocation.h"
#include "tools/host/PluginHost.h"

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

void checkRateRequest(const RenderOptions& o) {
    if (!o.rate) {
        return;
    }
    if (const std::string problem = outputRateProblem(*o.rate); !problem.empty()) {
        throw UsageError(problem);
    }
}

RenderRates ratesOf(const RenderOptions& o, const StereoSource& source) {
    return planRates(source.sampleRate(), o.oversample, o.rate ? static_cast<int>(*o.rate) : 0);
}

// What the command line alone shows to be wrong with the output, before any file is opened.
void checkOutputRequest(const RenderOptions& o) {
    if (namesStandardStream(o.input) && o.output.empty()) {
        throw UsageError("reading standard input: name the output with -o (-o - for standard "
                         "output)");
    }
    outputFormat(o, o.output, AudioFormat{SF_FORMAT_WAV, SF_FORMAT_PCM_24});
    checkRateRequest(o);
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
// to render, `progress` the frames done, `warnings` (when not null) what the rate does.
RenderSummary renderToOutput(host::PluginHost& plugin, const RenderOptions& o,
                             const std::function<void(int64_t)>& begin,
                             const std::function<void(int64_t)>& progress, std::FILE* warnings) {
    auto source = openSource(o);
    const OutputPlan plan = planOutput(o, *source);
    RenderSummary summary;
    summary.input = source->description();
    summary.output = namesStandardStream(plan.path) ? "standard output" : plan.path;
    if (o.noClobber && !namesStandardStream(plan.path) && pathExists(plan.path)) {
        summary.kept = true;
        return summary;
    }
    const RenderRates rates = ratesOf(o, *source);
    if (const std::string warning = rateWarning(rates);
        warnings != nullptr && plugin.uniqueId() == kVst2UniqueId && !warning.empty()) {
        std::fprintf(warnings, "larkvane-render: %s\n", warning.c_str());
    }
    if (rates.resamplesInput()) {
        source = std::make_unique<ResampledSource>(std::move(source), rates.plugin);
    }
    RenderSettings settings;
    settings.doublePath = o.doublePath;
    settings.blockFrames = o.blockFrames;
    settings.tailFrames = std::llround(o.tailSeconds * source->sampleRate());
    settings.prerollFrames = o.prerollFrames * o.oversample;
    settings.inputGain = o.gainDb == 0.0 ? 1.0 : decibelsToGain(o.gainDb);
    settings.normalizePeak = o.normalize ? decibelsToGain(o.normalizeDbfs) : 0.0;
    if (settings.doublePath && !plugin.canDoubleReplacing()) {
        throw RenderError("plug-in '" + plugin.modulePath() + "' has no 64-bit path");
    }

    WriteOptions writing;
    writing.tpdfDither = o.dither == "tpdf";
    writing.keepExisting = o.noClobber;
    SoundWriter file(plan.path, plan.format, rates.output, writing);
    std::optional<ResampledSink> resampled;
    if (rates.resamplesOutput()) {
        resampled.emplace(file, rates.plugin, rates.output);
    }
    StereoSink& sink = resampled ? static_cast<StereoSink&>(*resampled) : file;
    begin(source->frames() + settings.tailFrames);
    const auto started = std::chrono::steady_clock::now();
    plugin.start(static_cast<float>(source->sampleRate()), settings.blockFrames);
    RenderStats stats;
    try {
        stats = renderThrough(plugin, *source, sink, settings, progress);
        if (resampled) {
            resampled->finish();
        }
    } catch (...) {
        plugin.stop();
        throw;
    }
    plugin.stop();
    file.commit();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

    summary.seconds = static_cast<double>(stats.frames) / source->sampleRate();
    summary.peak = resampled ? resampled->peak() : stats.peak;
    summary.wallSeconds = took.count();
    summary.module = host::fullPath(plugin.modulePath());
    summary.integerFile = integerBits(plan.format.encoding) != 0;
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
            [&bar](int64_t done) { bar->update(done); }, report);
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
    checkRateRequest(o);
}

// Where each input goes and how long it is. Inputs that do not open fail on their own turn.
// Rate warnings go to `warnings` (when not null) here, before the progress line starts.
std::vector<BatchFile> planBatch(const RenderOptions& o, std::FILE* warnings) {
    std::vector<BatchFile> files;
    for (const std::string& input : o.inputs) {
        BatchFile file;
        file.input = input;
        try {
            FileSource source(input);
            const AudioFormat format = outputFormat(o, "", source.format());
            file.output = o.output.empty() ? defaultOutputPath(input, format.container)
                                           : outputPathIn(o.output, input, format.container);
            file.frames = (source.frames() + std::llround(o.tailSeconds * source.sampleRate())) *
                          o.oversample;
            const std::string warning = rateWarning(ratesOf(o, source));
            if (warnings != nullptr && !warning.empty()) {
                std::fprintf(warnings, "larkvane-render: %s: %s\n", input.c_str(), warning.c_str());
            }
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
                  const std::string& modulePath, bool larkvane, std::FILE* errors) {
    if (!o.output.empty() && o.output.back() == '/' &&
        !namesFolder(o.output.substr(0, o.output.size() - 1))) {
        throw RenderError("cannot write into '" + o.output + "': no such folder");
    }
    const std::vector<BatchFile> files = planBatch(o, larkvane ? errors : nullptr);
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
            *plugin, one, [](int64_t) {}, progress, nullptr);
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
        if (const int status =
                renderSeveral(o, preset, modulePath, plugin->uniqueId() == kVst2UniqueId, errors);
            status != 0) {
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
    pinResamplerEngine();
    try {
        run(options, report, errors);
        return 0;
    } catch (...) {
        return reportFailure(errors);
    }
}

} // namespace larkvane::render
