/*
 * Runs one command line from checked options to an exit status. run checks the request, loads and
 * sets one plug-in instance, then measures, lists, saves or renders with it. For rendering,
 * renderJobs gives renderBatch a function that loads and sets a new instance for each file and
 * passes it to renderToOutput, while the first instance stays open. Failures travel as exceptions
 * up to runRenderTool, where reportFailure turns them into a message and a status.
 */
#include "RenderTool.h"

#include "AudioFormat.h"
#include "BatchRender.h"
#include "Interruption.h"
#include "JobPlan.h"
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
#include "tools/text/ParameterAssignment.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace larkvane::render {

namespace {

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
    // Only a module found by searching has to be Larkvane; one the user named may be any plug-in.
    if (o.plugin.empty()) {
        const std::string refusal = host::notLarkvane(path, plugin->uniqueId());
        if (!refusal.empty()) {
            throw RenderError(refusal);
        }
    }
    return plugin;
}

bool isLarkvane(const host::PluginHost& plugin) {
    return host::notLarkvane(plugin.modulePath(), plugin.uniqueId()).empty();
}

// `plugin` set as the options ask: the preset (read already, when they name one), then --set.
// With `warnings`, a preset value outside 0 to 1 is reported there.
void configure(host::PluginHost& plugin, const RenderOptions& o,
               const std::optional<Preset>& preset, std::FILE* warnings = nullptr) {
    // The preset has to come first, as it would otherwise overwrite what --set asked for.
    if (preset) {
        applyPreset(plugin, *preset, o.preset, o.program);
        // Only run passes a stream. The instances made for each file pass none, so a batch does
        // not repeat the warning for every file.
        if (warnings != nullptr) {
            warnOutOfRange(plugin, presetValues(*preset, o.preset, o.program), o.preset, warnings);
        }
    }
    for (const std::string& text : o.settings) {
        applySettings(plugin, text);
    }
}

// Any entry, a dangling link included: --no-clobber keeps what is there.
bool pathExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Whether standard input carries something: a pipe, a socket or a file (a terminal or
// /dev/null carries nothing to render).
bool standardInputCarriesData() {
    struct stat info {};
    // When standard input is closed, fstat fails and the answer is no.
    return fstat(STDIN_FILENO, &info) == 0 &&
           (S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode) || S_ISSOCK(info.st_mode));
}

// Renders one planned file through `plugin`; `progress` hears the frames done.
RenderSummary renderToOutput(host::PluginHost& plugin, const RenderOptions& o, const BatchFile& job,
                             const std::function<void(int64_t)>& progress) {
    auto source = openSource(job.input);
    RenderSummary summary;
    summary.input = source->description();
    summary.output = namesStandardStream(job.output) ? "standard output" : job.output;
    // Standard output has no earlier file to keep. The source is already open here, so an input
    // that cannot be opened is an error even if its output exists.
    if (o.noClobber && !namesStandardStream(job.output) && pathExists(job.output)) {
        summary.kept = true;
        return summary;
    }
    // 0 stands for no --rate, and a fraction of a hertz is cut off by the cast.
    const RenderRates rates =
        planRates(source->sampleRate(), o.oversample, o.rate ? static_cast<int>(*o.rate) : 0);
    // From here on source->sampleRate() is the plug-in's rate. The tail, plugin.start and the
    // summary's seconds all build on that, so the wrapping must come before them. A 48000 Hz input
    // at --oversample 2 becomes 96000 Hz, and a tail of 2 seconds 192000 frames.
    if (rates.resamplesInput()) {
        source = std::make_unique<ResampledSource>(std::move(source), rates.plugin);
    }
    RenderSettings settings;
    settings.doublePath = o.doublePath;
    settings.blockFrames = o.blockFrames;
    settings.tailFrames = std::llround(o.tailSeconds * source->sampleRate());
    // Given in frames at the input's rate, so 4800 frames become 9600 at twice the rate and last
    // as long.
    settings.prerollFrames = o.prerollFrames * o.oversample;
    // 0 dB skips the conversion and gives exactly 1, the value that leaves samples untouched.
    settings.inputGain = o.gainDb == 0.0 ? 1.0 : decibelsToGain(o.gainDb);
    // A peak of 0 means no scaling, while --normalize 0 gives a gain of 1 and does scale.
    settings.normalizePeak = o.normalize ? decibelsToGain(o.normalizeDbfs) : 0.0;
    if (settings.doublePath && !plugin.canDoubleReplacing()) {
        throw RenderError("plug-in '" + plugin.modulePath() + "' has no 64-bit path");
    }

    WriteOptions writing;
    writing.tpdfDither = o.dither == "tpdf";
    // The test above is made before the render, and an output could still appear while it runs, so
    // the writer hears of --no-clobber too.
    writing.keepExisting = o.noClobber;
    SoundWriter file(job.output, job.format, rates.output, writing);
    // Declared after `file`, which it writes into, so it is destroyed first.
    std::optional<ResampledSink> resampled;
    if (rates.resamplesOutput()) {
        resampled.emplace(file, rates.plugin, rates.output);
    }
    StereoSink& sink = resampled ? static_cast<StereoSink&>(*resampled) : file;
    const auto started = std::chrono::steady_clock::now();
    plugin.start(static_cast<float>(source->sampleRate()), settings.blockFrames);
    RenderStats stats;
    try {
        stats = renderThrough(plugin, *source, sink, settings, progress);
        // Lets the resampler end its stream, which has to happen before the file is committed.
        if (resampled) {
            resampled->finish();
        }
    } catch (...) {
        // The plug-in is stopped on failure too, and the exception passes on without reaching
        // commit.
        plugin.stop();
        throw;
    }
    plugin.stop();
    file.commit();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

    // Frames and rate both belong to the plug-in's side, so the length is right with oversampling
    // as well.
    summary.seconds = static_cast<double>(stats.frames) / source->sampleRate();
    // Resampling can change the peak, so with it the sink's own measurement counts.
    summary.peak = resampled ? resampled->peak() : stats.peak;
    summary.wallSeconds = took.count();
    summary.module = host::fullPath(plugin.modulePath());
    summary.integerFile = integerBits(job.format.encoding) != 0;
    summary.nonFiniteInputs = stats.nonFiniteInputs;
    if (isLarkvane(plugin)) {
        const int output = text::findParameterName(plugin.parameterNames(), "Output");
        summary.outputSetting = output >= 0 ? plugin.getParameter(output) : -1.0;
    }
    return summary;
}

// Every input (the demo for none) on an instance of its own, made on a fresh thread: one file
// renders as it does in a batch. Returns the exit status.
int renderJobs(const RenderOptions& o, const std::optional<Preset>& preset,
               const host::PluginHost& plugin, std::FILE* errors) {
    const std::vector<BatchFile> files = planJobs(o, isLarkvane(plugin) ? errors : nullptr);
    planOutputs(static_cast<int>(files.size()));
    // The set instance stays, so the module stays loaded between files.
    RenderOptions each = o;
    // Every file then loads the very module that was set and listed, with no second search.
    each.plugin = host::fullPath(plugin.modulePath());
    // `each` and `preset` are captured by reference; both outlive the renderBatch call below, and
    // jobs running at once only read them.
    const auto renderFile = [&each, &preset](const BatchFile& file,
                                             const std::function<void(int64_t)>& progress) {
        auto instance = loadPlugin(each);
        configure(*instance, each, preset);
        return renderToOutput(*instance, each, file, progress);
    };
    const BatchOutcome outcome = renderBatch(files, o.jobs, o.quiet, renderFile, errors);
    if (outcome.brokenPipe) {
        throw BrokenPipe();
    }
    if (files.size() > 1) {
        const std::string kept =
            outcome.kept > 0 ? ", " + std::to_string(outcome.kept) + " kept (--no-clobber)" : "";
        if (outcome.failed > 0) {
            // Printed even with --quiet, which holds back only the count for a batch without
            // failures.
            std::fprintf(errors, "larkvane-render: %d of %zu files failed, %d rendered%s\n",
                         outcome.failed, files.size(), outcome.rendered, kept.c_str());
        } else if (!o.quiet) {
            std::fprintf(errors, "%d files rendered%s\n", outcome.rendered, kept.c_str());
        }
    }
    return outcome.status;
}

// --analyze: the module loaded and set as for a render, measured instead.
int analyze(const RenderOptions& o, std::unique_ptr<host::PluginHost> plugin, std::FILE* errors) {
    analyze::MeasuredModule measured;
    measured.path = host::fullPath(plugin->modulePath());
    // The settings are copied out now, because the instance is gone before the measuring starts.
    for (int i = 0; i < plugin->parameterCount(); ++i) {
        measured.setting.push_back({plugin->parameterName(i), i, plugin->getParameter(i)});
    }
    measured.larkvane = isLarkvane(*plugin);
    measured.sampleRate = static_cast<float>(o.rate.value_or(analyze::kDefaultAnalyzeRate));
    measured.doublePath = o.doublePath;
    measured.quiet = o.quiet;
    measured.force = o.force;
    // Each instance measured is made as in a fresh process: with no instance of ours left, the
    // module is unloaded between them.
    plugin.reset();
    std::ostringstream said;
    const int status = analyze::runAnalyze(o.analysis, measured, said);
    std::fputs(said.str().c_str(), errors);
    return status;
}

// What the command line alone shows to be wrong, before any file or module is opened.
void checkRequest(const RenderOptions& o) {
    // With --analyze the checks below, which concern rendering and saving, are left out.
    if (!o.analysis.picturePath.empty()) {
        const std::string problem = analyze::analyzeRequestProblem(
            o.analysis, o.rate.value_or(analyze::kDefaultAnalyzeRate));
        if (!problem.empty()) {
            throw UsageError(problem);
        }
        return;
    }
    if (o.demo && !o.inputs.empty()) {
        throw UsageError("--demo renders the built-in demo: leave out the input '" +
                         o.inputs.front() + "'");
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
    const bool presetOnStandardInput =
        namesStandardStream(o.preset) || namesStandardStream(o.listPrograms);
    if (presetOnStandardInput &&
        std::find(o.inputs.begin(), o.inputs.end(), "-") != o.inputs.end()) {
        throw UsageError("the preset and the audio cannot both come from standard input (-)");
    }
    checkOutputRequest(o);
}

int run(const RenderOptions& asked, std::FILE* report, std::FILE* errors) {
    RenderOptions o = asked;
    checkRequest(o);
    const bool analyzing = !o.analysis.picturePath.empty();
    // Listing or saving alone is a complete request; the demo renders only when nothing else
    // was asked for, or --demo asks for it.
    const bool noInput = o.inputs.empty();
    // --list alone renders nothing, --list --demo lists and renders, and no options at all renders
    // the demo.
    const bool nothingToRender =
        noInput && !o.demo && (o.list || !o.savePreset.empty() || !o.listPrograms.empty());
    const bool presetOnStandardInput =
        namesStandardStream(o.preset) || namesStandardStream(o.listPrograms);
    // Without this, piping audio in and forgetting the "-" would quietly render the demo. A preset
    // read from standard input accounts for the pipe, so it is let through.
    if (!analyzing && noInput && !o.demo && !nothingToRender && !presetOnStandardInput &&
        standardInputCarriesData()) {
        throw UsageError("standard input is a pipe or a file, and no input is named: give - to "
                         "render it (larkvane-render - -o OUT), or --demo for the built-in demo");
    }
    auto plugin = loadPlugin(o);
    std::optional<Preset> preset;
    if (!o.preset.empty()) {
        // From here the option holds the path found, in this function's own copy. The preset is
        // read once and handed on to every file, as standard input could not be read a second
        // time.
        o.preset = findPreset(o.preset);
        preset = readPreset(*plugin, o.preset, o.program, savesIntoBank(o.savePreset));
    }
    configure(*plugin, o, preset, errors);
    if (analyzing) {
        return analyze(o, std::move(plugin), errors);
    }
    // Standard output may be carrying the audio or the preset.
    std::FILE* listing =
        namesStandardStream(o.output) || namesStandardStream(o.savePreset) ? errors : report;
    if (!o.listPrograms.empty()) {
        listPrograms(*plugin, o.listPrograms, listing);
    }
    if (o.list) {
        std::fprintf(listing, "module %s\n%s", host::fullPath(plugin->modulePath()).c_str(),
                     parameterTable(*plugin).c_str());
    }
    // Saving comes before rendering, so a render that fails later does not prevent it.
    if (!o.savePreset.empty()) {
        savePreset(*plugin, o);
    }
    if (nothingToRender) {
        return 0;
    }
    return renderJobs(o, preset, *plugin, errors);
}

// Every failure the tool reports, as the exit status (after the message on `errors`).
int reportFailure(std::FILE* errors) {
    // Rethrows the exception being handled to sort it by type, so this may only be called from a
    // catch block; elsewhere the bare throw ends the program. The derived types stand before
    // RenderError, which would otherwise catch them and lose their statuses.
    try {
        throw;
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

int runRenderTool(const RenderOptions& options, std::FILE* report, std::FILE* errors) {
    // Both calls come before run, so they are done before any file is opened, and they stand
    // outside the try block, so reportFailure does not cover them.
    handleInterruptions();
    pinResamplerEngine();
    try {
        return run(options, report, errors);
    } catch (...) {
        return reportFailure(errors);
    }
}

} // namespace larkvane::render
