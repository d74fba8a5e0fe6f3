/*
 * Parses the command line into a LiveOptions, runs the live app with it, and turns an escaping
 * standard exception into a message and status 1.
 */
#include "LiveApp.h"
#include "LiveOptions.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <new>

int main(int argc, char** argv) {
    try {
        CLI::App app;
        larkvane::live::LiveOptions options;
        larkvane::live::describeOptions(app, options);
        try {
            app.parse(argc, argv);
        } catch (const CLI::ParseError& e) {
            // Help and version end well; any other parse error is a usage error (status 2).
            return app.exit(e) == 0 ? 0 : 2;
        }
        return larkvane::live::runLiveApp(options);
    } catch (const std::bad_alloc&) {
        // Handled ahead of std::exception, its base; a fixed text needs no formatting.
        std::fputs("larkvane: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "larkvane: %s\n", e.what());
    }
    return 1;
}
