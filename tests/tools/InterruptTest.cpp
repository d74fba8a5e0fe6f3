// A signal at any point of a render leaves the outputs as they were or complete, never a part
// or a temporary file, and says what it did. The signal is raised by the renderer itself at the
// N-th point where one could come (SignalAtStep.cpp), for every N in turn: no timing involved.

#include "ToolHarness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tooltest {
namespace {

// Bounds the search for a run that finishes, so a renderer that is interrupted at each step fails
// the test instead of looping forever.
constexpr int kMostSteps = 400;

// With the scratch folder as working folder, the tests can pass bare names such as out.wav, and
// the messages quote them in that short form.
RunLimits inFolder(const std::string& folder) {
    RunLimits limits;
    limits.workingFolder = folder;
    return limits;
}

// The step and the signal reach the program through its environment, so the command line stays the
// same as in a plain render. This uses the stepped program; `inFolder` alone leaves the default
// one.
RunLimits signalAt(int step, int signalNumber, const std::string& folder) {
    RunLimits limits = inFolder(folder);
    limits.program = LARKVANE_STEPPED_RENDER_PATH;
    limits.environment = {"LARKVANE_SIGNAL_AT_STEP=" + std::to_string(step),
                          "LARKVANE_SIGNAL=" + std::to_string(signalNumber)};
    return limits;
}

// Runs `args` with the signal at step 1, 2, ... until a run has fewer steps and finishes;
// `check` sees every interrupted run. Returns the number of steps tried.
int interruptEveryStep(const std::vector<std::string>& args, int signalNumber,
                       const std::string& folder,
                       const std::function<void(const RunResult&)>& check) {
    // If a run has 12 points, steps 1 to 12 are interrupted and step 13 finishes with status 0, so
    // 13 is returned.
    for (int step = 1; step <= kMostSteps; ++step) {
        SCOPED_TRACE("signal " + std::to_string(signalNumber) + " at step " + std::to_string(step));
        const RunResult run = runRender(args, signalAt(step, signalNumber, folder));
        if (run.status == 0) {
            return step;
        }
        // An interrupted run exits as a shell reports a death by signal: 130 for SIGINT, 143 for
        // SIGTERM, 129 for SIGHUP.
        EXPECT_EQ(run.status, 128 + signalNumber) << run.err;
        EXPECT_NE(run.err.find("larkvane-render: interrupted by SIG"), std::string::npos)
            << run.err;
        // `check` also has to put the folder back as it was, because the next step runs in the
        // same one.
        check(run);
        // A failed ASSERT inside `check` leaves only that callback, so this is what ends the loop.
        // It sees failures from the whole test so far, including those of an earlier signal.
        if (::testing::Test::HasFailure()) {
            return step;
        }
    }
    ADD_FAILURE() << "still interrupted after " << kMostSteps << " steps";
    return kMostSteps;
}

TEST(Interrupted, AtAnyStepLeavesTheOldOutputOrTheNewOne) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        ScratchFolder folder;
        writeAudio(folder.file("in.wav"),
                   testTone(2, 48000, 0.05, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        const std::vector<std::string> args = {"in.wav", "-o", "out.wav", "--block", "256"};
        ASSERT_EQ(runRender(args, inFolder(folder.path())).status, 0);
        const std::vector<uint8_t> rendered = fileBytes(folder.file("out.wav"));
        const std::vector<uint8_t> old = {'o', 'l', 'd'};
        putFileBytes(folder.file("out.wav"), old);

        const int steps =
            interruptEveryStep(args, signalNumber, folder.path(), [&](const RunResult& run) {
                EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.wav", "out.wav"}));
                const std::vector<uint8_t> now = fileBytes(folder.file("out.wav"));
                if (now == old) {
                    // Before the output's temporary file is made, there is nothing to discard.
                    EXPECT_TRUE(run.err.find("discarded the unfinished 'out.wav' (an earlier file "
                                             "of that name is intact)") != std::string::npos ||
                                run.err.find(": nothing was written") != std::string::npos)
                        << run.err;
                } else {
                    EXPECT_EQ(now, rendered) << "the new output, complete";
                    EXPECT_NE(run.err.find("the output was finished"), std::string::npos)
                        << run.err;
                    putFileBytes(folder.file("out.wav"), old);
                }
            });
        EXPECT_GT(steps, 10) << "a render of ten blocks has more points than that";
    }
}

// With no file of the output's name before, none is said to be intact.
TEST(Interrupted, ClaimsNoEarlierFileWhereThereWasNone) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 48000, 0.05, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const std::vector<std::string> args = {"in.wav", "-o", "out.wav", "--block", "256"};
    int discarded = 0;
    interruptEveryStep(args, SIGINT, folder.path(), [&](const RunResult& run) {
        EXPECT_EQ(run.err.find("intact"), std::string::npos) << run.err;
        if (run.err.find("discarded the unfinished 'out.wav'\n") != std::string::npos) {
            ++discarded;
            EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"});
        } else if (run.err.find("the output was finished") != std::string::npos) {
            unlink(folder.file("out.wav").c_str());
        } else {
            EXPECT_NE(run.err.find(": nothing was written"), std::string::npos) << run.err;
        }
    });
    EXPECT_GT(discarded, 0) << "a render of ten blocks is interrupted while it writes";
}

TEST(Interrupted, BatchLeavesOnlyCompleteFiles) {
    ScratchFolder folder;
    mkdir(folder.file("out").c_str(), 0755);
    std::vector<std::string> args = {"-j", "2", "--block", "512", "-o", "out/"};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "take" + std::to_string(i) + ".wav";
        // Each take has its own length, so a render stored under another take's name would not
        // match.
        writeAudio(folder.file(name),
                   testTone(2, 44100, 0.03 + 0.01 * i, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
        args.push_back(name);
    }
    ASSERT_EQ(runRender(args, inFolder(folder.path())).status, 0);
    std::vector<std::vector<uint8_t>> rendered;
    for (int i = 0; i < 3; ++i) {
        rendered.push_back(fileBytes(folder.file("out/take" + std::to_string(i) + ".wav")));
        // Emptying out/ means that a file found there later was written by the interrupted run.
        unlink(folder.file("out/take" + std::to_string(i) + ".wav").c_str());
    }

    interruptEveryStep(args, SIGINT, folder.path(), [&](const RunResult& run) {
        int finished = 0;
        for (const std::string& name : namesIn(folder.file("out"))) {
            // "take1.wav" has nine characters with its digit at index 4, giving 1. A name of
            // another length gives 9, which is past the three renders and fails the next check.
            const std::size_t i = name.size() == 9 ? static_cast<std::size_t>(name[4] - '0') : 9;
            ASSERT_LT(i, rendered.size()) << "a stray file: " << name;
            EXPECT_EQ(fileBytes(folder.file("out/" + name)), rendered[i]) << name;
            // Removed so that the next step counts only its own files.
            unlink(folder.file("out/" + name).c_str());
            ++finished;
        }
        // The count in the message must agree with the complete files found, for example "2 of 3
        // files finished".
        EXPECT_NE(run.err.find(std::to_string(finished) + " of 3 files finished"),
                  std::string::npos)
            << run.err;
    });
}

// Killed outright, a render leaves its hidden temporary file; the next render of that output
// removes it, and keeps one of a process still running and any file not of our naming.
TEST(Interrupted, AKilledRunsTemporaryIsRemovedByTheNextRunOfThatOutput) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 48000, 0.05, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const std::vector<std::string> args = {"in.wav", "-o", "out.wav", "--block", "256"};
    std::string left;
    for (int step = 1; step <= kMostSteps && left.empty(); ++step) {
        const RunResult run = runRender(args, signalAt(step, SIGKILL, folder.path()));
        ASSERT_NE(run.status, 0) << "finished before a temporary file was made";
        for (const std::string& name : folder.names()) {
            if (name[0] == '.') {
                left = name;
            }
        }
    }
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    ASSERT_EQ(left.rfind(".out.wav.larkvane-" + std::string(host) + "-", 0), 0u) << left;
    const std::string running =
        ".out.wav.larkvane-" + std::string(host) + "-" + std::to_string(getpid()) + ".Ab3dEf";
    const std::string notOurs = ".out.wav.Ab3dEf";
    putFileBytes(folder.file(running), {1});
    putFileBytes(folder.file(notOurs), {2});

    ASSERT_EQ(runRender(args, inFolder(folder.path())).status, 0);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{notOurs, running, "in.wav", "out.wav"}));
}

// nohup leaves SIGHUP ignored; the renderer keeps it so and finishes.
TEST(Interrupted, AnIgnoredSignalStaysIgnored) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 48000, 0.05, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // Step 3 lies well inside this render, since the same length and block size gave more than 10
    // steps above. With SIGHUP ignored the run must end with status 0, not 129.
    RunLimits limits = signalAt(3, SIGHUP, folder.path());
    limits.ignoredSignals = {SIGHUP};
    const RunResult run = runRender({"in.wav", "-o", "out.wav", "--block", "256"}, limits);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

} // namespace
} // namespace tooltest
