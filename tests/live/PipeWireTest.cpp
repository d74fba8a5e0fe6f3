// PipeWire's JACK in real time: two instances of the app under pw-jack, one fed by the other,
// start, connect, process and end cleanly.

#include "LiveHarness.h"
#include "tests/tools/ToolHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace livetest {
namespace {

using namespace std::chrono_literals;

// A PipeWire daemon of the test's own, in a runtime folder of its own: no session manager, its
// default graph's dummy driver runs the clients.
class PipeWire {
  public:
    PipeWire()
        : environment_{"XDG_RUNTIME_DIR=" + folder_.path(),
                       "PIPEWIRE_RUNTIME_DIR=" + folder_.path(),
                       configEnvironment(folder_.file("config")),
                       // Sanitizer builds only: what PipeWire's libjack keeps is its own.
                       "LSAN_OPTIONS=print_suppressions=0:suppressions=" +
                           sourcePath("tests/live/third-party-leaks.supp")},
          daemon_({"/usr/bin/pipewire"}, environment_) {
        struct stat info {};
        for (int i = 0; i < 1000 && stat(folder_.file("pipewire-0").c_str(), &info) != 0; ++i) {
            std::this_thread::sleep_for(10ms);
        }
    }
    const std::vector<std::string>& environment() const { return environment_; }

  private:
    tooltest::ScratchFolder folder_;
    std::vector<std::string> environment_;
    ChildProcess daemon_;
};

TEST(LivePipeWire, StartsConnectsProcessesAndEndsCleanly) {
    PipeWire pipewire;
    std::vector<std::string> first{"/usr/bin/pw-jack"};
    for (const std::string& word : appArgs("first", {})) {
        first.push_back(word);
    }
    ChildProcess source(first, pipewire.environment());
    ASSERT_GT(framesOnceRunning(source), 0) << source.err();
    std::vector<std::string> second{"/usr/bin/pw-jack"};
    for (const std::string& word :
         appArgs("second", {"--connect", "first:out_1=in_1", "--connect", "in_2=first:out_2"})) {
        second.push_back(word);
    }
    ChildProcess sink(second, pipewire.environment());
    const int64_t before = framesOnceRunning(sink);
    ASSERT_GT(before, 0) << sink.err();
    for (int i = 0; i < 2000 && framesProcessed(sink) <= before; ++i) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GT(framesProcessed(sink), before);
    EXPECT_EQ(sink.err(), "");
    for (ChildProcess* app : {&sink, &source}) {
        app->send("quit\n");
        EXPECT_EQ(app->wait(), 0) << app->err();
        EXPECT_EQ(app->err(), "");
        EXPECT_NE(app->out().find("xruns since start"), std::string::npos);
    }
}

} // namespace
} // namespace livetest
