#pragma once

#include <stdexcept>
#include <string>

namespace larkvane::host {

// A module that does not load, or a plug-in that breaks a rule the loader checks.
class PluginError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the caller wants done about it: the tools and tests throw a PluginError and tell the user;
// the fuzz targets and the robustness tests stop at once, so the input that did it is kept.
enum class FailurePolicy { raise, abort };

[[noreturn]] void fail(FailurePolicy policy, const std::string& message);

} // namespace larkvane::host
