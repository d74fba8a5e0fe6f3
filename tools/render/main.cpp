#include "RenderOptions.h"
#include "RenderTool.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <new>

namespace {

int run(int argc, char** argv) {
    CLI::App app;
    larkvane::render::RenderOptions options;
    larkvane::render::describeOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end well; any other parse error is a usage error (status 2).
        return app.exit(e) == 0 ? 0 : 2;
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
