#pragma once

#include <stdexcept>
#include <string>

namespace larkvane::render {

// A failure the user can act on: the message names the file and the cause. The tool prints it
// and exits non-zero; nothing half-written stays behind.
class RenderError : public std::runtime_error {
  public:
    explicit RenderError(const std::string& message) : std::runtime_error(message) {}
};

// A command line that asks for something the tool cannot do, found before any file is touched:
// exit status 2, as for a command line that does not parse.
class UsageError : public RenderError {
  public:
    explicit UsageError(const std::string& message) : RenderError(message) {}
};

// The reader of standard output went away while SIGPIPE was ignored: the tool ends quietly
// with the status a death by SIGPIPE gives, as the shells expect of a pipeline.
class BrokenPipe : public RenderError {
  public:
    BrokenPipe() : RenderError("broken pipe") {}
};

} // namespace larkvane::render
