#pragma once

#include "tools/text/ParameterAssignment.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace larkvane::analyze {

// What the command line asks of --analyze alone; the module, its setting and the rate are the
// renderer's own options.
struct AnalyzeRequest {
    std::string picturePath;           // empty: no analysis asked for
    std::vector<std::string> compares; // one curve each: "NAME=VALUE,NAME=VALUE", "" = defaults
    std::vector<const CLI::Option*> refused; // the caller's options that a measurement refuses
};

// The module to measure, loaded and set by the caller as it renders with it.
struct MeasuredModule {
    std::string path;
    // Every parameter's value as the set instance holds it; --compare goes on top.
    std::vector<text::Assignment> setting;
    bool larkvane = true; // false: a foreign module, measured without Larkvane's figures
    float sampleRate = 44100.0f;
    bool doublePath = false;
    bool quiet = false; // no line naming the files written; errors still show
    bool force = false; // replace a file beside the picture that is no measurement of ours
};

// The rate --analyze measures at when --rate is not given.
constexpr float kDefaultAnalyzeRate = 44100.0f;

// Adds --analyze FILE and --compare SETTING to the renderer's command line. Options that only
// make sense for rendering audio, where `app` has them, are refused together with --analyze
// (analyzeRequestProblem says so).
void addAnalyzeOptions(CLI::App& app, AnalyzeRequest& request);

// Why the command line cannot be measured as it stands (a usage error), before any module is
// loaded; "" when it can.
std::string analyzeRequestProblem(const AnalyzeRequest& request, double sampleRate);

// Measures, draws the picture and writes the numbers beside it; the line naming the files
// written goes to `err`, as the renderer's summary does. Returns the exit status: 0, 1 when the
// measurement failed, 2 for a request it cannot carry out; both after a message on `err`.
int runAnalyze(const AnalyzeRequest& request, const MeasuredModule& module, std::ostream& err);

} // namespace larkvane::analyze
