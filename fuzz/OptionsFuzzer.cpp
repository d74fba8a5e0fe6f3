// The renderer's command line on any words: the option parser and the NAME=VALUE lists of --set.
// The data is split at zero bytes into arguments. A parse may fail only with CLI11's ParseError;
// what it accepts lies in every option's documented range (finite numbers only). Each argument is
// also read as a NAME=VALUE list against the plug-in's parameter names: what is accepted names a
// parameter in any case, with a finite value from 0 to 1, and one item alone reads the same.

#include "Invariant.h"
#include "core/ParameterTable.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/RenderRates.h"
#include "tools/text/ParameterAssignment.h"
#include "tools/text/TextCase.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fuzzcheck::broken;
using fuzzcheck::require;

const std::vector<std::string>& parameterNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        all.reserve(larkvane::kParameterTable.size());
        for (const larkvane::ParameterInfo& info : larkvane::kParameterTable) {
            all.push_back(info.name);
        }
        return all;
    }();
    return names;
}

void checkOptions(const larkvane::render::RenderOptions& o) {
    using namespace larkvane::render;
    require(o.jobs >= 1 && o.jobs <= kMostJobs, "--jobs out of range");
    require(o.instance >= 1 && o.instance <= kMostInstances, "--instance out of range");
    require(o.prerollFrames >= 0 && o.prerollFrames <= kMostPrerollFrames,
            "--preroll out of range");
    require(o.blockFrames >= 1 && o.blockFrames <= (1 << 20), "--block out of range");
    require(std::isfinite(o.tailSeconds) && o.tailSeconds >= 0.0 && o.tailSeconds <= 3600.0,
            "--tail out of range");
    require(o.oversample == 1 || o.oversample == 2 || o.oversample == 4,
            "--oversample not 1, 2 or 4");
    if (o.rate && outputRateProblem(*o.rate).empty()) {
        require(*o.rate >= kLowestOutputRate && *o.rate <= kHighestOutputRate &&
                    *o.rate == std::floor(*o.rate),
                "--rate accepted outside the output rates");
    }
}

void checkAssignments(const std::string& text) {
    std::vector<larkvane::text::Assignment> list;
    std::string error;
    if (!larkvane::text::parseAssignmentList(text, parameterNames(), list, error)) {
        require(!error.empty(), "a refused list without a message");
        return;
    }
    for (const larkvane::text::Assignment& a : list) {
        require(a.index >= 0 && std::size_t(a.index) < parameterNames().size(),
                "an assignment to no parameter");
        // A parameter may be named by its index too, in digits.
        const bool byIndex = !a.name.empty() &&
                             a.name.find_first_not_of("0123456789") == std::string::npos &&
                             std::stol(a.name) == a.index;
        require(byIndex || larkvane::text::lowercase(a.name) ==
                               larkvane::text::lowercase(parameterNames()[std::size_t(a.index)]),
                "an assignment to another parameter than named");
        require(std::isfinite(a.value) && a.value >= 0.0f && a.value <= 1.0f,
                "a value outside 0..1 accepted");
    }
    if (list.size() == 1 && text.find(',') == std::string::npos) {
        larkvane::text::Assignment one;
        require(larkvane::text::parseAssignment(text, parameterNames(), one, error) &&
                    one.index == list[0].index && one.value == list[0].value,
                "one item reads otherwise alone than as a list");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    if (words.size() > 64) {
        return 0;
    }
    for (const std::string& w : words) {
        checkAssignments(w);
    }

    CLI::App app;
    larkvane::render::RenderOptions options;
    larkvane::render::describeOptions(app, options);
    std::vector<std::string> reversed(words.rbegin(), words.rend()); // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError&) {
        return 0;
    }
    checkOptions(options);
    return 0;
}
