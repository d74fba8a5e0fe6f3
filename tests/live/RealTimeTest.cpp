// The app in real time: thirty seconds at 48 kHz with 64-frame periods on jackd2's dummy
// backend, the window open under Xvfb, without an xrun. The state line is printed, for the DSP
// load it holds. Run alone by scripts/ci/42-live-realtime.sh: anything else running beside a
// 1.3 ms period can make the xruns it counts.

#include "LiveHarness.h"
#include "tests/tools/ToolHarness.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace livetest {
namespace {

using namespace std::chrono_literals;

std::atomic<int> xrunsSeen{0};

int countXrun(void*) {
    ++xrunsSeen;
    return 0;
}

// Xvfb on a display number no one holds, for the window.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        struct stat info {};
        int number = 70 + static_cast<int>(getpid() % 200);
        while (stat(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), &info) == 0) {
            ++number;
        }
        name_ = ":" + std::to_string(number);
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/Xvfb", name_, "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp"},
            std::vector<std::string>{});
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int i = 0; i < 1000 && stat(socket.c_str(), &info) != 0; ++i) {
            std::this_thread::sleep_for(10ms);
        }
    }
    ~VirtualDisplay() {
        kill(server_->pid(), SIGTERM);
        server_->wait();
    }
    std::string environment() const { return "DISPLAY=" + name_; }

  private:
    std::string name_;
    std::unique_ptr<ChildProcess> server_;
};

TEST(LiveRealTime, ThirtySecondsAt64FramesWithoutAnXrun) {
    JackServer server(48000, 64);
    tooltest::ScratchFolder scratch;
    VirtualDisplay display;
    // The window open: the editor drawing on the main thread while the audio runs.
    ChildProcess app(
        {appPath(), "--commands", "-n", "rt", "--connect-system"},
        {server.environment(), configEnvironment(scratch.path()), display.environment()});
    jack_status_t status{};
    jack_client_t* watcher =
        jack_client_open("watcher", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                         &status, server.name().c_str());
    ASSERT_NE(watcher, nullptr);
    jack_set_xrun_callback(watcher, countXrun, nullptr);
    ASSERT_EQ(jack_activate(watcher), 0);
    ASSERT_GT(framesOnceRunning(app), 0) << app.err();
    const int64_t start = framesProcessed(app);
    // Told apart on failure: an xrun while the clients join, or one while the audio runs.
    const int setUpXruns = xrunsSeen.load();
    std::this_thread::sleep_for(30s);
    const int64_t end = framesProcessed(app);
    app.send("quit\n");
    EXPECT_EQ(app.wait(), 0) << app.err();
    jack_client_close(watcher);
    const std::string out = app.out();
    const std::string last = out.substr(out.rfind("larkvane: 48000 Hz"));
    std::printf("%s", last.c_str());
    EXPECT_EQ(app.err(), "") << "the window did not open";
    EXPECT_NE(last.find("64 frames a period"), std::string::npos) << last;
    EXPECT_NE(last.find(" 0 xruns since start"), std::string::npos) << last << server.log();
    EXPECT_EQ(xrunsSeen.load(), 0) << setUpXruns << " of them while the clients joined\n"
                                   << server.log();
    // Thirty seconds of periods went through the engine.
    EXPECT_GE(end - start, 29 * 48000);
}

} // namespace
} // namespace livetest
