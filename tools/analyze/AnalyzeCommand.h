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

struct AnalyzeRequest {
    std::string picturePath; // empty: no analysis asked for
    std::string modulePath;  // empty: the default module lookup
    float sampleRate = 44100.0f;
    bool doublePath = false;
    bool quiet = false;                // no line naming the files written; errors still show
    std::vector<std::string> sets;     // NAME=VALUE, applied to every setting first
    std::vector<std::string> compares; // one curve each: "NAME=VALUE,NAME=VALUE", "" = defaults
    std::vector<const CLI::Option*> refused; // the caller's options that a measurement refuses
    // A preset's settings, as the caller read them, applied before `sets`.
    std::vector<text::Assignment> preset;
    bool force = false; // replace a file beside the picture that is no measurement of ours
};

// Adds --analyze FILE, --compare SETTING and --rate HZ to a command line whose own --set values
// the caller copies into the request. Options that only make sense for rendering audio, where
// `app` has them, are refused together with --analyze (runAnalyze says so).
void addAnalyzeOptions(CLI::App& app, AnalyzeRequest& request);

// Measures, draws the picture and writes the numbers beside it; the line naming the files
// written goes to `err`, as the renderer's summary does. Returns the exit status: 0, 1 when the
// measurement failed, 2 for a request it cannot carry out; both after a message on `err`.
int runAnalyze(const AnalyzeRequest& request, std::ostream& err);

} // namespace larkvane::analyze
