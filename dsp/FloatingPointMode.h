#pragma once

#include <cstdint>

namespace larkvane {

// Sets round-to-nearest without flush-to-zero or denormals-are-zero for its lifetime, then gives
// the caller back exactly the mode it had: hosts leave all sorts of modes on their audio threads.
class StandardFloatingPointMode {
  public:
    StandardFloatingPointMode() noexcept;
    ~StandardFloatingPointMode();
    StandardFloatingPointMode(const StandardFloatingPointMode&) = delete;
    StandardFloatingPointMode& operator=(const StandardFloatingPointMode&) = delete;

  private:
    uint64_t saved_;
};

} // namespace larkvane
