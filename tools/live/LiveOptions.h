#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace larkvane::live {

// What the user asked for on the command line; empty texts mean "not given".
struct LiveOptions {
    std::string clientName = "larkvane";
    std::string preset;
    std::string program;                  // of a --preset bank
    std::vector<std::string> settings;    // NAME=VALUE lists, applied in order after any preset
    std::vector<std::string> connections; // PORT=PORT
    bool connectSystem = false;
    bool noGui = false;
    bool commands = false; // read commands from standard input
};

// Declares the app's options, help text and examples on `app`.
void describeOptions(CLI::App& app, LiveOptions& options);

} // namespace larkvane::live
