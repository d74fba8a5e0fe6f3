/*
 * Turns the command line into the list of BatchFile records that a batch render works through.
 * checkOutputRequest rejects what the options alone show to be wrong; planJobs then opens each
 * input to settle its format, output path, rates and length. A RenderError for a single input is
 * stored in its record, so the others still get planned. Collisions between files are looked for
 * last, across the whole list, and refuse the run.
 */
#include "JobPlan.h"

#include "AtomicOutput.h"
#include "AudioFormat.h"
#include "DemoSignal.h"
#include "RenderError.h"
#include "RenderRates.h"
#include "StandardStreams.h"

#include <cmath>
#include <map>
#include <optional>
#include <sndfile.h>
#include <sys/stat.h>

namespace larkvane::render {

namespace {

constexpr const char* kDemoName = "larkvane-demo";

// An option left as an empty string counts as not given.
std::optional<std::string> given(const std::string& option) {
    return option.empty() ? std::nullopt : std::optional<std::string>(option);
}

// stat follows symbolic links, so a link to a folder counts as one. A path that cannot be examined
// does not.
bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// -o names a folder that gets each input under its own name: any name ending in a slash, or,
// with several inputs, a folder that exists. One input into a folder without the slash stays
// an error: a folder where a file's name was meant.
bool rendersIntoFolder(const RenderOptions& o) {
    return !o.output.empty() &&
           (o.output.back() == '/' || (o.inputs.size() > 1 && isFolder(o.output)));
}

// The name whose extension chooses the container: -o when it names the file itself.
std::string formatName(const RenderOptions& o) {
    // For a folder the name is empty, which leaves the choice to --format or to each input's own
    // format.
    return rendersIntoFolder(o) ? std::string() : o.output;
}

AudioFormat outputFormat(const RenderOptions& o, AudioFormat input) {
    return chooseOutputFormat(given(o.format), given(o.bits), formatName(o), input);
}

// A folder is tried first, then -o taken literally as the file's name. Without -o the name derives
// from the input, or from kDemoName for the demo, whose input is empty.
std::string outputPath(const RenderOptions& o, const std::string& input, int container) {
    if (rendersIntoFolder(o)) {
        return outputPathIn(o.output, input, container);
    }
    if (!o.output.empty()) {
        return o.output;
    }
    return input.empty() ? std::string(kDemoName) + "." + extensionOf(container)
                         : defaultOutputPath(input, container);
}

// Passes 0 when no output rate was asked for.
RenderRates ratesOf(const RenderOptions& o, const StereoSource& source) {
    return planRates(source.sampleRate(), o.oversample, o.rate ? static_cast<int>(*o.rate) : 0);
}

// The order of steps matters on failure. An input that does not open leaves output empty, while
// one refused for its rate already has its output set and so still takes part in the collision
// check. Exceptions other than RenderError end the planning.
BatchFile planJob(const RenderOptions& o, const std::string& input, std::FILE* warnings) {
    BatchFile file;
    file.input = input;
    try {
        const auto source = openSource(input);
        file.format = outputFormat(o, source->format());
        file.output = outputPath(o, input, file.format.container);
        const RenderRates rates = ratesOf(o, *source);
        if (const std::string problem = rateProblem(file.format, rates.output); !problem.empty()) {
            throw UsageError(problem);
        }
        // Length is counted in oversampled frames, with the tail rounded at the source rate first:
        // 96000 frames at 48000 Hz with a 2 second tail make 192000, and 768000 at 4 times
        // oversampling.
        file.frames =
            (source->frames() + std::llround(o.tailSeconds * source->sampleRate())) * o.oversample;
        const std::string warning = rateWarning(rates);
        if (warnings != nullptr && !warning.empty()) {
            std::fprintf(warnings, "larkvane-render: %s%s\n",
                         o.inputs.size() > 1 ? (input + ": ").c_str() : "", warning.c_str());
        }
    } catch (const RenderError& e) {
        file.failure = e.what();
        // Keeps the kind of error along with its text, since the exit status depends on it.
        file.failureIsUsage = dynamic_cast<const UsageError*>(&e) != nullptr;
    }
    return file;
}

bool isInputFile(const std::string& output, const std::string& input) {
    // The demo and the standard streams are no files on disk, so they never collide.
    return !input.empty() && !namesStandardStream(input) && !namesStandardStream(output) &&
           (output == input || sameExistingFile(output, input));
}

// Two files into one output, or an output over an input, would make a result depend on the
// order or destroy what it reads: refused before anything is written.
void refuseCollisions(const std::vector<BatchFile>& files) {
    std::map<std::string, const BatchFile*> outputs;
    for (const BatchFile& file : files) {
        // No output was settled for this file, so it has nothing to collide with.
        if (file.output.empty()) {
            continue;
        }
        if (isInputFile(file.output, file.input)) {
            throw UsageError("will not write '" + file.output +
                             "': it is the input file; name another output with -o");
        }
        // emplace leaves an existing entry alone, so on a clash it points to the earlier file and
        // the message can name both. With -o out/, the inputs a/x.wav and b/x.wav would meet at
        // out/x.wav.
        const auto [at, added] = outputs.emplace(file.output, &file);
        if (!added) {
            throw UsageError("'" + at->second->input + "' and '" + file.input +
                             "' would both be written to '" + file.output + "'");
        }
        // Looks at all the other inputs, earlier and later, including those that failed to open.
        for (const BatchFile& other : files) {
            if (&other != &file && isInputFile(file.output, other.input)) {
                throw UsageError("'" + file.output + "', the output of '" + file.input +
                                 "', is an input of this run");
            }
        }
    }
}

} // namespace

std::vector<std::string> jobInputs(const RenderOptions& o) {
    // One empty name rather than an empty list, so the demo is planned like any other input.
    return o.inputs.empty() ? std::vector<std::string>{""} : o.inputs;
}

std::unique_ptr<StereoSource> openSource(const std::string& input) {
    if (!input.empty()) {
        return std::make_unique<FileSource>(input);
    }
    return std::make_unique<MemorySource>(
        demoRiff(), kDemoSampleRate, AudioFormat{SF_FORMAT_WAV, SF_FORMAT_PCM_24}, "built-in demo");
}

void checkOutputRequest(const RenderOptions& o) {
    const bool several = o.inputs.size() > 1;
    for (const std::string& input : o.inputs) {
        if (several && namesStandardStream(input)) {
            throw UsageError("standard input (-) is read alone: it cannot be one of several "
                             "inputs");
        }
        // Standard input has no file name from which a default output could be formed.
        if (namesStandardStream(input) && o.output.empty()) {
            throw UsageError("reading standard input: name the output with -o (-o - for "
                             "standard output)");
        }
    }
    if (!several && !o.output.empty() && !rendersIntoFolder(o) && isFolder(o.output)) {
        throw UsageError("-o '" + o.output + "' is a folder: end it with / to render into it (-o " +
                         o.output + "/), or name a file");
    }
    if (several && !o.output.empty() && !rendersIntoFolder(o)) {
        throw UsageError("with several inputs, -o names a folder, and '" + o.output + "' is none");
    }
    // Called only for the UsageError it may throw on --format, --bits or the extension of -o; the
    // result is dropped. No input is open yet, so 24-bit WAV is assumed as the input format.
    outputFormat(o, AudioFormat{SF_FORMAT_WAV, SF_FORMAT_PCM_24});
    // Checks the rate as given, before ratesOf casts it to int.
    if (o.rate) {
        if (const std::string problem = outputRateProblem(*o.rate); !problem.empty()) {
            throw UsageError(problem);
        }
    }
}

std::vector<BatchFile> planJobs(const RenderOptions& o, std::FILE* warnings) {
    if (rendersIntoFolder(o) && o.output.back() == '/' &&
        !isFolder(o.output.substr(0, o.output.size() - 1))) {
        throw RenderError("cannot write into '" + o.output + "': no such folder");
    }
    std::vector<BatchFile> files;
    for (const std::string& input : jobInputs(o)) {
        files.push_back(planJob(o, input, warnings));
    }
    // Needs the complete list, because an output may clash with an input that comes later.
    refuseCollisions(files);
    return files;
}

} // namespace larkvane::render
