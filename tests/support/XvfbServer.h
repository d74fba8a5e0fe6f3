#pragma once

#include <string>
#include <sys/types.h>

namespace larkvane::test {

// A private Xvfb for one test binary: on a display number the server picks itself (-displayfd),
// so parallel tests never share one, stopped and reaped in the destructor. DISPLAY is set to it
// while it runs.
class XvfbServer {
  public:
    // `screen` is the geometry of screen 0. running() is false when Xvfb is missing or fails
    // to start.
    explicit XvfbServer(const std::string& screen = "1280x800x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace larkvane::test
