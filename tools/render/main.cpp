#include "RenderOptions.h"
#include "RenderTool.h"

#include "tools/analyze/AnalyzeCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>

namespace {

int run(int argc, char** argv) {
    CLI::App app;
    larkvane::render::RenderOptions options;
    larkvane::render::describeOptions(app, options);
    larkvane::analyze::AnalyzeRequest analysis;
    larkvane::analyze::addAnalyzeOptions(app, analysis);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end well; any other parse error is a usage error (status 2).
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (app.count("--rate") > 0) {
        options.rate = analysis.sampleRate;
    }
    if (!analysis.picturePath.empty()) {
        analysis.modulePath = options.plugin;
        analysis.sets = options.settings;
        analysis.doublePath = options.doublePath;
        analysis.quiet = options.quiet;
        analysis.force = options.force;
        if (!options.preset.empty()) {
            const int status = larkvane::render::readPresetSettings(options, analysis.preset);
            if (status != 0) {
                return status;
            }
        }
        return larkvane::analyze::runAnalyze(analysis, std::cerr);
    }
    return larkvane::render::runRenderTool(options);
}

} // namespace

// Whatever escapes the commands (memory running out while the options or a picture are made)
// ends in a message and status 1, not in an abort.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("larkvane-render: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "larkvane-render: %s\n", e.what());
    }
    return 1;
}
