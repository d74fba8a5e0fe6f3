#pragma once

#include "tools/analyze/AnalyzeCommand.h"

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace larkvane::render {

// The largest --instance: far beyond any host's count, small enough to make in a moment.
constexpr int kMostInstances = 1000;
// The longest --preroll: 2^31 - 1 frames, over 12 hours at 48 kHz.
constexpr int64_t kMostPrerollFrames = 2147483647;
// The most files -j renders at once.
constexpr int kMostJobs = 256;

// What the user asked for on the command line; empty texts mean "not given".
struct RenderOptions {
    std::vector<std::string> inputs; // as given (none: the built-in demo); several render one by
                                     // one into a folder
    int jobs = 1;                    // files rendered at once
    std::string output;
    std::vector<std::string> settings; // NAME=VALUE, applied in order after any preset
    std::string preset;
    std::string program; // of a bank preset: a number from 1 or a name; empty: its current one
    std::string savePreset;
    bool list = false;
    bool doublePath = false;
    bool quiet = false;
    bool force = false; // --save-preset may replace a file that is not one of our presets
    double tailSeconds = 0.0;
    int blockFrames = 512;
    int instance = 1;          // render as the instance-th made on its thread
    int64_t prerollFrames = 0; // silence processed before the input, not written
    std::string format;
    std::string bits;
    std::string plugin;         // empty: larkvane.so beside the executable
    int oversample = 1;         // the plug-in runs at this many times the input's rate
    std::optional<double> rate; // of the output file (none: the input's), or to measure at
    bool demo = false;          // render the built-in demo (no INPUT)
    std::string dither;         // "tpdf" for 8- and 16-bit outputs; empty or "none": none
    std::string presetName;     // the program name --save-preset gives; empty: see savePreset
    std::string listPrograms;   // a bank file whose programs to list
    bool noClobber = false;     // leave existing outputs alone
    double gainDb = 0.0;        // on the input, before the plug-in
    bool normalize = false;     // scale the output so its peak is normalizeDbfs
    double normalizeDbfs = 0.0;
    analyze::AnalyzeRequest analysis; // --analyze: measure instead of rendering
};

// Declares the renderer's options (--analyze's too), help text and examples on `app`.
void describeOptions(CLI::App& app, RenderOptions& options);

} // namespace larkvane::render
