#pragma once

// Runs larkvane-render as a user does (a child process on files in a scratch folder) and
// renders the same input through the module directly, for comparison.

#include "tools/host/PluginHost.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tooltest {

struct RunResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

struct RunLimits {
    long maxFileBytes = -1; // RLIMIT_FSIZE for the child, to make writes fail
    std::string workingFolder;
    std::string program;                  // another copy of the renderer, when not empty
    std::vector<std::string> environment; // NAME=VALUE, set for the child
    // Fed to the child's standard input through a pipe, when given; else it reads /dev/null.
    std::optional<std::string> standardInput;
    std::vector<int> ignoredSignals; // inherited as ignored, as nohup leaves SIGHUP
};

RunResult runRender(const std::vector<std::string>& args, const RunLimits& limits = {});

// A refusal as the renderer gives every one: the status, and one line on standard error with
// the program's prefix that names the cause.
void expectRefusal(const RunResult& run, int status, const std::string& cause);

// A fresh folder, removed with everything in it afterwards.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Names in the folder, hidden ones included, sorted.
    std::vector<std::string> names() const;

  private:
    std::string path_;
};

// Names in a folder, hidden ones included, sorted; none when it cannot be read.
std::vector<std::string> namesIn(const std::string& folder);

struct Audio {
    int sampleRate = 0;
    int channels = 0;
    int format = 0;              // libsndfile format code
    std::vector<double> samples; // interleaved, as libsndfile reads them in double
    int64_t frames() const { return static_cast<int64_t>(samples.size()) / channels; }
};

// Interleaved samples written with libsndfile.
void writeAudio(const std::string& path, const Audio& audio);
Audio readAudio(const std::string& path);

// A signal that never comes near silence, so every sample depends on the settings.
Audio testTone(int channels, int sampleRate, double seconds, int format);

std::vector<uint8_t> fileBytes(const std::string& path);
void putFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// What the module gives for `input` (mono fed to both channels) in blocks of blockFrames, then
// tailFrames of silence: interleaved stereo, on the 32-bit or the 64-bit path. The instance is
// the first made on a fresh thread, as the tool's is, so the dither starts from the same state;
// with `instance` above 1, that many less one are made and closed there first.
struct Reference {
    bool doublePath = false;
    int blockFrames = 512;
    int64_t tailFrames = 0;
    int instance = 1;
    std::function<void(larkvane::host::PluginHost&)> configure;
};
std::vector<double> renderThroughModule(const Audio& input, const Reference& how);

// The tool's options for the path a Reference names: the 64-bit path writes 64-bit samples.
std::vector<std::string> pathArgs(bool doublePath);

// Compres 0.7 and HSpeakr 0.5, on the command line and by hand: above Compres 0.5 the stages
// amplify the near-silence noise, whose state then shows in every sample.
std::vector<std::string> noisyStagesArgs();
void setNoisyStages(larkvane::host::PluginHost& plugin);

// Samples whose bits differ, so -0.0 against 0.0 counts; over the shorter of the two.
int64_t differingSamples(const std::vector<double>& a, const std::vector<double>& b);
bool sameSamples(const std::vector<double>& a, const std::vector<double>& b);

std::string modulePath();

} // namespace tooltest
