// What the tool writes: integer samples from one conversion whatever the container, dither on
// request, levels changed as asked, existing outputs kept when asked.

#include "ToolHarness.h"
#include "tools/render/RenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sndfile.h>
#include <unistd.h>

namespace tooltest {
namespace {

// A level where the plug-in's output has every magnitude, full scale included.
const std::vector<std::string> kLoud = {"--set", "output=1"};

// The samples of a float file rounded to `bits` as the tool must: to nearest, ties to even,
// clipped, in the values libsndfile reads back.
std::vector<double> rounded(const std::vector<double>& samples, int bits) {
    const double steps = std::ldexp(1.0, bits - 1);
    std::vector<double> out;
    out.reserve(samples.size());
    for (double s : samples) {
        // + 0.0: an integer has no negative zero.
        out.push_back(std::clamp(std::nearbyint(s * steps), -steps, steps - 1.0) / steps + 0.0);
    }
    return out;
}

// One render: the samples as read back.
std::vector<double> renderTo(const ScratchFolder& folder, const std::string& name,
                             const std::vector<std::string>& extra) {
    std::vector<std::string> args = {folder.file("in.wav"), "-o", folder.file(name)};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), kLoud.begin(), kLoud.end());
    const RunResult run = runRender(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return readAudio(folder.file(name)).samples;
}

class IntegerOutput : public ::testing::TestWithParam<int> {};

// The same render as WAV, AIFF and FLAC holds the same samples: the float render rounded.
TEST_P(IntegerOutput, HoldsTheSameSamplesInEveryContainer) {
    const int bits = GetParam();
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.3, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const std::vector<double> exact = renderTo(folder, "float.wav", {"--bits", "float"});
    const std::vector<double> expected = rounded(exact, bits);
    const double largest = *std::max_element(exact.begin(), exact.end());
    EXPECT_GT(largest, 1.0 - std::ldexp(1.0, -bits)) << "the clipping is not tried";

    for (const char* name : {"out.wav", "out.aiff", "out.flac"}) {
        SCOPED_TRACE(name);
        const std::vector<double> samples =
            renderTo(folder, name, {"--bits", std::to_string(bits)});
        ASSERT_EQ(samples.size(), expected.size());
        EXPECT_EQ(differingSamples(samples, expected), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Bits, IntegerOutput, ::testing::Values(8, 16, 24),
                         [](const auto& info) { return std::to_string(info.param); });

// TPDF dither: the same from run to run and in every container, within a step of the rounded
// render but not equal to it; depths above 16 bits are never dithered.
TEST(Dither, RepeatsAndStaysWithinAStep) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.3, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const std::vector<double> plain = renderTo(folder, "plain.wav", {"--bits", "16"});
    const std::vector<std::string> dithered = {"--bits", "16", "--dither", "tpdf"};
    const std::vector<double> first = renderTo(folder, "a.wav", dithered);
    EXPECT_EQ(fileBytes(folder.file("a.wav")),
              (renderTo(folder, "b.wav", dithered), fileBytes(folder.file("b.wav"))));
    EXPECT_TRUE(sameSamples(renderTo(folder, "a.flac", dithered), first));
    EXPECT_TRUE(sameSamples(renderTo(folder, "a.aiff", dithered), first));

    ASSERT_EQ(first.size(), plain.size());
    int64_t moved = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_LE(std::fabs(first[i] - plain[i]), 1.0 / 32768.0) << "sample " << i;
        moved += first[i] != plain[i] ? 1 : 0;
    }
    EXPECT_GT(moved, static_cast<int64_t>(first.size() / 4)) << "hardly dithered";

    EXPECT_TRUE(sameSamples(renderTo(folder, "d24.wav", {"--bits", "24", "--dither", "tpdf"}),
                            renderTo(folder, "p24.wav", {"--bits", "24"})));
}

// --gain scales the input before the plug-in, --normalize the output after it, as sox orders
// them; both by our own pow, so the figures are exact.
TEST(Levels, GainOnTheInputAndNormalizeOnTheOutput) {
    ScratchFolder folder;
    const Audio input = testTone(2, 48000, 0.2, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    writeAudio(folder.file("in.wav"), input);

    Audio quieter = input;
    const double gain = larkvane::render::decibelsToGain(-7.5);
    for (double& s : quieter.samples) {
        s *= gain;
    }
    Reference how;
    how.configure = [](larkvane::host::PluginHost& p) {
        p.setParameter(p.findParameter("Output"), 1.0f);
    };
    const std::vector<double> gained =
        renderTo(folder, "gained.wav", {"--bits", "float", "--gain", "-7.5"});
    EXPECT_TRUE(sameSamples(gained, renderThroughModule(quieter, how)));

    const std::vector<double> plain = renderTo(folder, "plain.wav", {"--bits", "float"});
    double peak = 0.0;
    for (double s : plain) {
        peak = std::max(peak, std::fabs(s));
    }
    const double scale = larkvane::render::decibelsToGain(-3.0) / peak;
    std::vector<double> expected;
    expected.reserve(plain.size());
    for (double s : plain) {
        expected.push_back(static_cast<float>(s * scale));
    }
    const RunResult run = runRender({folder.file("in.wav"), "-o", folder.file("norm.wav"), "--bits",
                                     "float", "--normalize", "-3", "--set", "output=1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(sameSamples(readAudio(folder.file("norm.wav")).samples, expected));
    EXPECT_NE(run.err.find("peak -3.0 dBFS"), std::string::npos) << run.err;
}

// --no-clobber leaves what is there and renders the rest; the run still succeeds.
// An integer file that clipped says how far to lower Output, and that setting keeps it whole; a
// float file holds what clipped, and says nothing.
TEST(Levels, AClippedIntegerFileSaysWhichOutputKeepsItWhole) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 48000, 0.2, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    const std::vector<std::string> hot = {folder.file("in.wav"), "--gain", "18", "--bits"};
    std::vector<std::string> args = hot;
    args.insert(args.end(), {"24", "-o", folder.file("hot.wav"), "--set", "output=1"});
    const RunResult clipped = runRender(args);
    ASSERT_EQ(clipped.status, 0) << clipped.err;
    const std::size_t at = clipped.err.find("(clipped in the file: lower Output by ");
    ASSERT_NE(at, std::string::npos) << clipped.err;
    double decibels = 0.0, from = 0.0, to = 0.0;
    ASSERT_EQ(std::sscanf(clipped.err.c_str() + at,
                          "(clipped in the file: lower Output by %lf dB, from %lf to %lf",
                          &decibels, &from, &to),
              3)
        << clipped.err;
    EXPECT_GT(decibels, 0.0);
    EXPECT_EQ(from, 1.0);
    EXPECT_NEAR(20.0 * std::log10(from / to), decibels, 0.05);

    args = hot;
    args.insert(args.end(),
                {"24", "-o", folder.file("whole.wav"), "--set", "output=" + std::to_string(to)});
    const RunResult whole = runRender(args);
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err.find("clipped"), std::string::npos) << whole.err;
    double peak = 0.0;
    for (double sample : readAudio(folder.file("whole.wav")).samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    EXPECT_LT(peak, 1.0);

    args = hot;
    args.insert(args.end(), {"float", "-o", folder.file("float.wav"), "--set", "output=1"});
    const RunResult floating = runRender(args);
    ASSERT_EQ(floating.status, 0) << floating.err;
    EXPECT_EQ(floating.err.find("clipped"), std::string::npos) << floating.err;
}

TEST(NoClobber, KeepsExistingOutputsAloneAlsoInABatch) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const std::vector<uint8_t> mine = {'m', 'i', 'n', 'e'};
    putFileBytes(folder.file("out.wav"), mine);
    const RunResult one = runRender({folder.file("in.wav"), "-o", folder.file("out.wav"), "-n"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(fileBytes(folder.file("out.wav")), mine);
    EXPECT_NE(one.err.find("kept the existing file (--no-clobber)"), std::string::npos) << one.err;

    writeAudio(folder.file("b.wav"), testTone(1, 44100, 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    mkdir(folder.file("out").c_str(), 0755);
    putFileBytes(folder.file("out/in.wav"), mine);
    const RunResult batch = runRender(
        {folder.file("in.wav"), folder.file("b.wav"), "-o", folder.file("out/"), "--no-clobber"});
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(fileBytes(folder.file("out/in.wav")), mine);
    EXPECT_EQ(readAudio(folder.file("out/b.wav")).channels, 2);
    EXPECT_NE(batch.err.find("1 files rendered, 1 kept (--no-clobber)"), std::string::npos)
        << batch.err;
    EXPECT_EQ(namesIn(folder.file("out")), (std::vector<std::string>{"b.wav", "in.wav"}));
}

// NaN or infinite samples in a float file are counted in the summary, and warned about even
// with --quiet.
TEST(NonFiniteInput, IsCountedAndReported) {
    ScratchFolder folder;
    Audio input = testTone(2, 44100, 0.1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    input.samples[10] = std::numeric_limits<double>::quiet_NaN();
    input.samples[11] = std::numeric_limits<double>::infinity();
    input.samples[500] = -std::numeric_limits<double>::infinity();
    writeAudio(folder.file("in.wav"), input);
    const std::string note = "3 input samples NaN or infinite (passed to the plug-in as they are)";
    for (bool quiet : {false, true}) {
        std::vector<std::string> args = {folder.file("in.wav"), "-o", folder.file("out.wav")};
        if (quiet) {
            args.push_back("-q");
        }
        const RunResult run = runRender(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(note), std::string::npos) << run.err;
    }
}

// A reader that goes away ends the tool quietly with the status of SIGPIPE, whether the signal
// kills it or was ignored.
TEST(BrokenPipe, EndsQuietlyWithTheShellsStatus) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 48000, 1.0, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    RunLimits shell;
    shell.program = "/bin/bash";
    shell.workingFolder = folder.path();
    const std::string render = std::string(LARKVANE_RENDER_PATH) + " -q in.wav -o - 2>err.txt";
    for (const std::string& prefix : {std::string(), std::string("trap '' PIPE; ")}) {
        SCOPED_TRACE(prefix);
        const RunResult run = runRender(
            {"-c", prefix + render + " | head -c 10 >/dev/null; echo ${PIPESTATUS[0]}"}, shell);
        EXPECT_EQ(run.out, "141\n");
        EXPECT_EQ(fileBytes(folder.file("err.txt")), std::vector<uint8_t>{});
    }
}

// A file the command line cannot apply to is a usage error, alone or in a batch.
TEST(ExitStatus, IsTheSameForARefusalAloneAndInABatch) {
    ScratchFolder folder;
    writeAudio(folder.file("a.wav"), testTone(2, 44100, 0.05, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    writeAudio(folder.file("b.flac"), testTone(2, 44100, 0.05, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    mkdir(folder.file("out").c_str(), 0755);
    const RunResult alone = runRender({folder.file("b.flac"), "--bits", "double"});
    expectRefusal(alone, 2, "FLAC cannot hold 64-bit float samples");
    const RunResult batch = runRender({folder.file("a.wav"), folder.file("b.flac"), "--bits",
                                       "double", "-o", folder.file("out/")});
    EXPECT_EQ(batch.status, 2) << batch.err;
    EXPECT_NE(batch.err.find("FLAC cannot hold 64-bit float samples"), std::string::npos)
        << batch.err;
    EXPECT_EQ(namesIn(folder.file("out")), std::vector<std::string>{"a.wav"});
}

} // namespace
} // namespace tooltest
