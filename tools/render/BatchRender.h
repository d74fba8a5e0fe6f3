#pragma once

#include "AudioFormat.h"
#include "Progress.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace larkvane::render {

// One file of a run (a single render is a run of one): where it goes and in what format, how
// long it is (for the progress line), and why it cannot render, when that is known before it
// starts.
struct BatchFile {
    std::string input; // "" the built-in demo, "-" standard input
    std::string output;
    AudioFormat format;
    int64_t frames = 0;
    std::string failure;
    bool failureIsUsage = false; // the command line cannot apply to this file (status 2)
};

// Renders one file on the calling thread, reporting frames done; throws what a render throws.
using FileRenderer = std::function<RenderSummary(
    const BatchFile& file, const std::function<void(int64_t framesDone)>& progress)>;

struct BatchOutcome {
    int rendered = 0;
    int kept = 0; // --no-clobber found the output and left it
    int failed = 0;
    int status = 0; // as for one file: 2 when any failure was a usage error, else 1, else 0
    bool brokenPipe = false; // the reader of standard output went away
};

// Every file on a fresh thread of its own, at most `jobs` at once, so that a file's result
// does not depend on which others ran or in what order. One progress line covers them all; a
// summary line per file as it is done, a message per failure (naming the file when there are
// several); a failed file stops no other.
BatchOutcome renderBatch(const std::vector<BatchFile>& files, int jobs, bool quiet,
                         const FileRenderer& renderFile, std::FILE* errors);

} // namespace larkvane::render
