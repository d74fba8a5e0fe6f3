// The app's answers to what goes wrong around it, each a defined message and status: a command
// line it cannot use, no server, a server that goes away, a settings file that is damaged or
// cannot be written, and the signals that end it.

#include "LiveHarness.h"
#include "tests/tools/ToolHarness.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace livetest {
namespace {

using namespace std::chrono_literals;

// Runs the app as a child process and judges it from outside, by its output, its exit status and
// the settings file it leaves. The refusal tests need no server; the others start the app against
// a JACK server, wait for a report that proves it is running, send commands or a signal, and wait
// for its end before they read the final error text and the file. LiveRun holds what those tests
// share: the suite's server and, for each test, a fresh scratch folder for the settings. A file
// that cannot be opened reads as an empty text, so a missing settings file shows up as a failed
// comparison.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the text is on file before the app is started. The folder must exist already: a stream does not
// make one, and nothing here reports a failure.
void putText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Counts line ends, not lines: "a\nb" gives 1. A count of 1 for an error text therefore also says
// that the message ends its line, or that some unfinished text follows it.
int lineCount(const std::string& text) {
    int lines = 0;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

struct Refusal {
    const char* name;
    std::vector<std::string> args;
    // 2 for a command line that makes no sense in itself, 1 for one that is well formed but fails
    // on what it finds, such as a missing preset file or no server.
    int status;
    // A piece of the message, looked for anywhere in it, so the wording around it can change
    // without touching the table.
    const char* cause;
};

class LiveRefusal : public ::testing::TestWithParam<Refusal> {};

// Found before any server is asked: one line, the status, and no settings written.
TEST_P(LiveRefusal, OneLineAndTheStatus) {
    const Refusal& r = GetParam();
    tooltest::ScratchFolder scratch;
    std::vector<std::string> args{appPath()};
    args.insert(args.end(), r.args.begin(), r.args.end());
    // The named server does not exist, so the outcome is the same on a machine where a JACK server
    // is running. The NoServer case depends on this.
    ChildProcess app(args,
                     {"JACK_DEFAULT_SERVER=larkvane-test-none", configEnvironment(scratch.path())});
    EXPECT_EQ(app.wait(), r.status);
    const std::string err = app.err();
    EXPECT_EQ(lineCount(err), 1) << err;
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the prefix.
    EXPECT_EQ(err.rfind("larkvane: ", 0), 0U) << err;
    EXPECT_NE(err.find(r.cause), std::string::npos) << err;
    EXPECT_EQ(app.out(), "");
    // The scratch folder is the one the settings would go to. It has to stay empty, without even a
    // subfolder for them.
    EXPECT_TRUE(scratch.names().empty());
}

// The name of each case becomes part of the test's name, so it must be unique in the table and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveRefusal,
    ::testing::Values(
        Refusal{"UnknownOption", {"--bogus"}, 2, "--bogus"},
        Refusal{"UnknownParameter", {"--set", "nope=1"}, 2, "no parameter is called 'nope'"},
        Refusal{"ValueOutOfRange", {"--set", "compres=1.5"}, 2, "takes a value from 0 to 1"},
        Refusal{"ConnectWithoutPair", {"--connect", "in_1"}, 2, "is not PORT=PORT"},
        Refusal{"NameWithColon", {"-n", "a:b"}, 2, "no ':'"},
        Refusal{"ProgramWithoutPreset", {"--program", "2"}, 2, "--program picks from"},
        Refusal{"MissingPreset", {"--preset", "/nonexistent/crunch.fxp"}, 1, "crunch.fxp"},
        Refusal{"NoServer", {"--no-gui"}, 1, "no JACK server is running: start one (jackd"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A plain TEST can use this name because the cases above are registered as Cases/LiveRefusal, a
// different suite with its own fixture. Unlike the NoServer case, this one starts without
// --no-gui.
TEST(LiveRefusal, NoServerLineNamesPipeWireToo) {
    ChildProcess app({appPath()}, {"JACK_DEFAULT_SERVER=larkvane-test-none"});
    EXPECT_EQ(app.wait(), 1);
    EXPECT_NE(app.err().find("pw-jack larkvane"), std::string::npos) << app.err();
}

// One server for the suite: the app's answers do not depend on its rate or period.
class LiveRun : public ::testing::Test {
  protected:
    // GoogleTest calls this once for each suite, and the fixtures derived from LiveRun inherit it.
    // LiveEnding and LiveDamagedSettings thus get a server of their own through the same static
    // pointer, one suite after the other.
    static void SetUpTestSuite() { server_ = new JackServer(48000, 256); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    std::unique_ptr<ChildProcess> start(const std::string& client,
                                        const std::vector<std::string>& extra,
                                        const std::string& config) {
        auto app = std::make_unique<ChildProcess>(
            appArgs(client, extra),
            std::vector<std::string>{server_->environment(), configEnvironment(config)});
        // The answer to this first command shows that the app has reached the server and reads its
        // input. It also means that one report is already in the output when a test takes over.
        app->send("report\n");
        // EXPECT and not ASSERT, because an ASSERT can only return from a void function. The app
        // is handed back even when no report came.
        EXPECT_FALSE(app->waitForOutput("xruns since start").empty()) << app->err();
        return app;
    }

    // A client of the test's own, for looking at the graph.
    static jack_client_t* probe() {
        jack_status_t status{};
        // JackNoStartServer keeps the library from starting a server of its own, and
        // JackServerName makes it read the name passed as the last argument. The result is null on
        // failure, and a caller that gets a client has to close it.
        return jack_client_open("probe",
                                static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                &status, server_->name().c_str());
    }

    static JackServer* server_;
    tooltest::ScratchFolder scratch_;
    // Built from scratch_, so it must stay declared after it: members are initialised in the order
    // of declaration.
    std::string settings_ = scratch_.file("larkvane/settings");
};

JackServer* LiveRun::server_ = nullptr;

struct EndingSignal {
    const char* name;
    int signal;
};

// LiveRun is a ::testing::Test already, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class LiveEnding : public LiveRun, public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(LiveEnding, EndsCleanlyWithTheSettingsSaved) {
    auto app = start("ending", {}, scratch_.path());
    app->send("set compres=0.25\n");
    // The signal must not overtake the command. Once this line is printed the value has been
    // taken, and the saved file can be held to it.
    ASSERT_FALSE(app->waitForOutput("set compres=0.25 from frame").empty()) << app->err();
    kill(app->pid(), GetParam().signal);
    EXPECT_EQ(app->wait(), 0) << app->err();
    EXPECT_EQ(app->err(), "");
    // The line end in front pins the name to the start of a line, so a longer name that ends in
    // "compres" would not do.
    EXPECT_NE(fileText(settings_).find("\ncompres=0.25\n"), std::string::npos)
        << fileText(settings_);
    // Looks only at the output from the last such line on. The 48000 here and the 256 below are
    // the rate and period the suite's server was started with.
    const std::string last = app->out().substr(app->out().rfind("larkvane: 48000 Hz"));
    EXPECT_NE(last.find("256 frames a period"), std::string::npos) << last;
}

INSTANTIATE_TEST_SUITE_P(Signals, LiveEnding,
                         ::testing::Values(EndingSignal{"Interrupt", SIGINT},
                                           EndingSignal{"Terminate", SIGTERM},
                                           EndingSignal{"HangUp", SIGHUP}),
                         [](const ::testing::TestParamInfo<EndingSignal>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LiveRun, ReportsOnSigusr1) {
    auto app = start("usr1", {}, scratch_.path());
    // start() has already brought out one report, so the search begins behind what was printed
    // before the signal.
    const std::size_t before = app->out().size();
    kill(app->pid(), SIGUSR1);
    // Looks up to 1000 times, 5 ms apart, so it gives up after about 5 seconds. The check after
    // the loop then tells a late report from none.
    for (int i = 0; i < 1000 && app->out().find("xruns since start", before) == std::string::npos;
         ++i) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_NE(app->out().find("xruns since start", before), std::string::npos);
    // The default action of SIGUSR1 would end the process. An orderly quit with status 0 shows
    // that the app handled the signal and went on.
    app->send("quit\n");
    EXPECT_EQ(app->wait(), 0);
}

TEST_F(LiveRun, ServerGoneIsOneLineStatus1AndTheSettingsSaved) {
    // A server of the test's own, since it is killed below and the shared one has to live on for
    // the other tests.
    JackServer own(44100, 128);
    tooltest::ScratchFolder config;
    ChildProcess app(appArgs("gone", {}), {own.environment(), configEnvironment(config.path())});
    app.send("set output=0.125\n");
    // Without this wait the server could be gone before the value is taken, and there would be no
    // change to find in the file.
    ASSERT_FALSE(app.waitForOutput("set output=0.125 from frame").empty()) << app.err();
    own.kill();
    EXPECT_EQ(app.wait(), 1);
    const std::string err = app.err();
    EXPECT_EQ(lineCount(err), 1) << err;
    // The text stops at the bracket on purpose: the reason that follows it is not pinned down.
    EXPECT_EQ(err.rfind("larkvane: the JACK server went away (", 0), 0U) << err;
    EXPECT_NE(err.find("the settings are saved in"), std::string::npos) << err;
    EXPECT_NE(fileText(config.file("larkvane/settings")).find("\noutput=0.125\n"),
              std::string::npos);
}

struct Damage {
    const char* name;
    // A std::string and not a plain pointer, because the Binary case has a zero byte in the
    // middle, where a C string would end.
    std::string text;
    const char* cause;
};

class LiveDamagedSettings : public LiveRun, public ::testing::WithParamInterface<Damage> {};

// A warning, the defaults, and the file kept aside before the defaults replace it.
TEST_P(LiveDamagedSettings, WarnsAndStartsFromTheDefaults) {
    const Damage& d = GetParam();
    // The app has not run yet, so its folder does not exist, and putText would write nothing
    // without it.
    ASSERT_EQ(system(("mkdir -p " + scratch_.file("larkvane")).c_str()), 0);
    putText(settings_, d.text);
    auto app = start("damaged", {}, scratch_.path());
    app->send("quit\n");
    EXPECT_EQ(app->wait(), 0);
    const std::string err = app->err();
    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_NE(err.find("warning: the settings in '" + settings_ + "' are damaged"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(d.cause), std::string::npos) << err;
    EXPECT_NE(err.find("starting from the defaults"), std::string::npos) << err;
    // Compared whole, zero byte included: the copy set aside must be exactly what the user had.
    EXPECT_EQ(fileText(settings_ + ".damaged"), d.text);
    // 0.6 as a float, written with nine significant digits, which is enough to read the same float
    // back. The file is rewritten although this run changed no setting.
    EXPECT_NE(fileText(settings_).find("\ncompres=0.600000024\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LiveDamagedSettings,
    ::testing::Values(Damage{"NotASetting", "compres=0.3\nhello\n", "line 2"},
                      Damage{"OutOfRange", "compres=7\n", "takes a value from 0 to 1"},
                      Damage{"Twice", "sub=0.1\nsub=0.2\n", "set twice"},
                      Damage{"Binary",
                             std::string("\x7f"
                                         "ELF\0\x01\x02",
                                         7),
                             "line 1"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(LiveRun, SettingsAreReadBackAndOverriddenForOneRun) {
    ASSERT_EQ(system(("mkdir -p " + scratch_.file("larkvane")).c_str()), 0);
    // The comment line and the short 0.3 would both show a rewrite, since the app saves 0.3 as
    // 0.300000012.
    const std::string mine = "# mine\ncompres=0.3\n";
    putText(settings_, mine);
    // An override alone leaves the file as it was.
    auto first = start("override", {"--set", "compres=0.9"}, scratch_.path());
    first->send("quit\n");
    EXPECT_EQ(first->wait(), 0);
    EXPECT_EQ(fileText(settings_), mine);
    // A change while running is kept, over the file's other values.
    auto second = start("readback", {}, scratch_.path());
    second->send("set output=0.5\n");
    // Waits until the change is taken, because only a change made while running causes the file to
    // be written here.
    ASSERT_FALSE(second->waitForOutput("from frame").empty());
    second->send("quit\n");
    EXPECT_EQ(second->wait(), 0);
    // The value from the file, not the 0.9 of the run before: an override lasts for its own run
    // only. The first run left 0.3, and this one writes it out in nine digits.
    EXPECT_NE(fileText(settings_).find("\ncompres=0.300000012\n"), std::string::npos);
    EXPECT_NE(fileText(settings_).find("\noutput=0.5\n"), std::string::npos);
}

TEST_F(LiveRun, UnwritableSettingsFolderWarnsAtStartAndFailsAtExit) {
    // A file where the folder should be stops even root.
    putText(scratch_.file("larkvane"), "");
    auto app = start("unwritable", {}, scratch_.path());
    app->send("quit\n");
    // Status 1 although the quit was orderly and no setting was changed: the failed save alone
    // decides it.
    EXPECT_EQ(app->wait(), 1);
    const std::string err = app->err();
    // One line from the start and one from the exit, both about the same folder. The app still
    // runs in between, as start() has seen its report.
    EXPECT_EQ(lineCount(err), 2) << err;
    EXPECT_NE(err.find("larkvane: warning: the settings will not be kept: cannot make the folder"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("larkvane: cannot save the settings: cannot make the folder"),
              std::string::npos)
        << err;
}

TEST_F(LiveRun, ATakenNameIsRefused) {
    auto first = start("twice", {}, scratch_.path());
    // Made directly and not through start(), which would expect a report that a refused app never
    // prints.
    ChildProcess second(appArgs("twice", {}),
                        {server_->environment(), configEnvironment(scratch_.path())});
    EXPECT_EQ(second.wait(), 1);
    EXPECT_NE(second.err().find("a JACK client named 'twice' is running already"),
              std::string::npos)
        << second.err();
    // The refusal must not disturb the client that holds the name: it still takes commands and
    // ends with 0.
    first->send("quit\n");
    EXPECT_EQ(first->wait(), 0);
}

TEST_F(LiveRun, ConnectsWhatItIsAskedToEitherWayRound) {
    // The app's own ports go by their short names, and may stand on either side of the equals
    // sign. The last pair names a port that does not exist.
    auto app = start("wired",
                     {"--connect", "system:capture_2=in_2", "--connect", "out_1=system:playback_2",
                      "--connect-system", "--connect", "in_1=nowhere:port"},
                     scratch_.path());
    jack_client_t* client = probe();
    ASSERT_NE(client, nullptr);
    const auto connected = [client](const char* a, const char* b) {
        return jack_port_connected_to(jack_port_by_name(client, a), b) != 0;
    };
    // Only --connect-system asks for this pair, as it does for out_1 with playback_1 and out_2
    // with playback_2. The extra wire from out_1 to playback_2 is added to those and replaces
    // none.
    EXPECT_TRUE(connected("wired:in_1", "system:capture_1"));
    EXPECT_TRUE(connected("wired:in_2", "system:capture_2"));
    EXPECT_TRUE(connected("wired:out_1", "system:playback_1"));
    EXPECT_TRUE(connected("wired:out_1", "system:playback_2"));
    EXPECT_TRUE(connected("wired:out_2", "system:playback_2"));
    jack_client_close(client);
    // The whole error text, so the missing port costs one warning and the other connections cause
    // none.
    EXPECT_EQ(app->err(),
              "larkvane: warning: --connect in_1=nowhere:port: there is no port 'nowhere:port'\n");
    app->send("quit\n");
    EXPECT_EQ(app->wait(), 0);
}

TEST_F(LiveRun, KeepsPlayingThroughAPeriodChangeAndBadCommands) {
    auto app = start("resized", {}, scratch_.path());
    jack_client_t* client = probe();
    ASSERT_NE(client, nullptr);
    // The period belongs to the server, so the probe can change it for the app as well, while the
    // app is running.
    ASSERT_EQ(jack_set_buffer_size(client, 128), 0);
    // The report comes last, so by the time its answer appears the three bad lines have been read.
    // It has to show the new period of 128.
    app->send("frobnicate\nset compres=3\nprogram 9\nreport\n");
    EXPECT_FALSE(app->waitForOutput("128 frames a period").empty()) << app->out();
    // Back to the period the suite started with, because the next tests use the same server.
    ASSERT_EQ(jack_set_buffer_size(client, 256), 0);
    jack_client_close(client);
    app->send("quit\n");
    EXPECT_EQ(app->wait(), 0);
    const std::string err = app->err();
    // One line for each of the three bad commands, and none for the two changes of period.
    EXPECT_EQ(lineCount(err), 3) << err;
    EXPECT_NE(err.find("'frobnicate' is no command"), std::string::npos) << err;
    EXPECT_NE(err.find("larkvane: set 'compres=3': Compres takes a value from 0 to 1"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("'program 9' is no command"), std::string::npos) << err;
}

TEST_F(LiveRun, WithoutADisplayItWarnsOnceAndPlaysOn) {
    // An empty DISPLAY leaves no X display to open, and --no-gui is left out so that the app does
    // try. With --commands the test can still ask for a report and end the run.
    ChildProcess app({appPath(), "--commands", "-n", "nodisplay"},
                     {server_->environment(), configEnvironment(scratch_.path()), "DISPLAY="});
    app.send("report\n");
    EXPECT_FALSE(app.waitForOutput("xruns since start").empty()) << app.err();
    app.send("quit\n");
    EXPECT_EQ(app.wait(), 0);
    EXPECT_EQ(app.err(), "larkvane: warning: no window (no X display); playing on without one "
                         "(--no-gui says so)\n");
}

} // namespace
} // namespace livetest
