#pragma once

#include "JackSession.h"
#include "LiveEngine.h"

#include <atomic>
#include <string>
#include <thread>

namespace larkvane::live {

// What the commands act on, shared with the main thread.
struct Controls {
    LiveEngine& engine;
    const JackSession& session;
    std::atomic<bool> changed{false}; // a setting changed while running: save it at exit
    std::atomic<bool> quit{false};
};

// Carries out one command line (see --help), printing its answer on standard output, or what
// is wrong with it on standard error. A change is answered once the audio has it:
// "larkvane: set compres=0.9 from frame N", N the frame time of the first period it shapes.
void runCommand(const std::string& line, Controls& controls);

// Reads commands from standard input on a thread of its own until its end, or stop().
class CommandReader {
  public:
    explicit CommandReader(Controls& controls);
    ~CommandReader();
    CommandReader(const CommandReader&) = delete;
    CommandReader& operator=(const CommandReader&) = delete;

  private:
    void readLines();

    Controls& controls_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace larkvane::live
