#include "RenderOptions.h"
#include "RenderTool.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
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
