// --oversample and --rate: the plug-in between libsoxr's up- and down-sampler, the lengths and
// rates that come out, the refusals, the rate warnings, and the same bits on every run.

#include "GuidePages.h"
#include "ToolHarness.h"

#include "tests/support/CaseName.h"
#include "tools/render/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <sndfile.h>
#include <sys/stat.h>

namespace tooltest {
namespace {

using larkvane::render::Resampler;

constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
constexpr int kPcm24Wav = SF_FORMAT_WAV | SF_FORMAT_PCM_24;

// As the renderer resamples: on libsoxr's plain engine.
std::vector<double> resample(const std::vector<double>& interleaved, double from, double to) {
    larkvane::render::pinResamplerEngine();
    Resampler resampler(from, to);
    std::vector<double> out;
    resampler.push(interleaved.data(), static_cast<int64_t>(interleaved.size() / 2), out);
    resampler.finish(out);
    return out;
}

Audio sine(int sampleRate, double seconds, double frequency, double amplitude) {
    Audio audio;
    audio.sampleRate = sampleRate;
    audio.channels = 1;
    audio.format = kFloatWav;
    const auto frames = static_cast<int64_t>(seconds * sampleRate);
    for (int64_t i = 0; i < frames; ++i) {
        audio.samples.push_back(
            amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate));
    }
    return audio;
}

// Peak amplitude of `frequency` in the left channel over the whole seconds from `fromSecond`
// to `toSecond`: whole-hertz frequencies are orthogonal there, so no window is needed.
double levelAt(const Audio& audio, double frequency, int fromSecond, int toSecond) {
    double s = 0.0, c = 0.0;
    const int64_t from = int64_t(fromSecond) * audio.sampleRate;
    const int64_t to = int64_t(toSecond) * audio.sampleRate;
    for (int64_t i = from; i < to; ++i) {
        const double phase = 2.0 * M_PI *
                             std::fmod(frequency * static_cast<double>(i), audio.sampleRate) /
                             audio.sampleRate;
        const double x = audio.samples[static_cast<std::size_t>(i * audio.channels)];
        s += x * std::sin(phase);
        c += x * std::cos(phase);
    }
    return 2.0 * std::hypot(s, c) / static_cast<double>(to - from);
}

double decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

// The library's last bits depend on how its input is split; the resampler hides that, so the
// render's bits do not depend on --block or on how the file is read.
TEST(Resampler, GivesTheSameBitsHoweverTheInputIsSplit) {
    const std::vector<double> input = testTone(2, 44100, 0.5, kPcm24Wav).samples;
    const int64_t frames = static_cast<int64_t>(input.size() / 2);
    for (const double to : {88200.0, 48000.0, 22050.0}) {
        const std::vector<double> whole = resample(input, 44100, to);
        ASSERT_EQ(static_cast<int64_t>(whole.size() / 2),
                  larkvane::render::resampledFrames(frames, 44100, to));
        for (const int64_t piece : {int64_t(1), int64_t(513), int64_t(4097)}) {
            Resampler resampler(44100, to);
            std::vector<double> out;
            for (int64_t at = 0; at < frames; at += piece) {
                resampler.push(input.data() + 2 * at, std::min(piece, frames - at), out);
            }
            resampler.finish(out);
            EXPECT_TRUE(sameSamples(out, whole)) << to << " Hz in pieces of " << piece;
        }
    }
}

// The oversampled render is exactly the module at twice the rate between the two resamplers;
// the tail is silence at the plug-in's rate, as long in time as asked.
TEST(Oversample, IsTheModuleAtTheHigherRateBetweenTheResamplers) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.4, kPcm24Wav));
    const Audio input = readAudio(folder.file("in.wav"));
    std::vector<std::string> args = pathArgs(true);
    args.insert(args.end(), {"--oversample", "2", "--tail", "0.1", "-q", folder.file("in.wav"),
                             "-o", folder.file("out.wav")});
    const RunResult run = runRender(args);
    ASSERT_EQ(run.status, 0) << run.err;

    Audio up = input;
    up.sampleRate = 88200;
    up.samples = resample(input.samples, 44100, 88200);
    Reference how;
    how.doublePath = true;
    how.tailFrames = 8820;
    const std::vector<double> expected = resample(renderThroughModule(up, how), 88200, 44100);
    const Audio out = readAudio(folder.file("out.wav"));
    EXPECT_EQ(out.sampleRate, 44100);
    EXPECT_EQ(out.frames(), input.frames() + 4410);
    EXPECT_TRUE(sameSamples(out.samples, expected))
        << differingSamples(out.samples, expected) << " samples differ";
}

struct RateCase {
    const char* name;
    int inputRate;
    std::vector<std::string> args;
    int oversample;
    int outputRate;
    double tailSeconds;
};

using larkvane::test::operator<<;

class RatesAndLengths : public ::testing::TestWithParam<RateCase> {};

// The output's rate is --rate's (or the input's), and it lasts what the input and the tail last.
TEST_P(RatesAndLengths, FollowTheOptions) {
    const RateCase& c = GetParam();
    ScratchFolder folder;
    const Audio input = testTone(1, c.inputRate, 0.25, kPcm24Wav);
    writeAudio(folder.file("in.wav"), input);
    std::vector<std::string> args = c.args;
    args.insert(args.end(),
                {"--bits", "float", "-q", folder.file("in.wav"), "-o", folder.file("out.wav")});
    const RunResult run = runRender(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const Audio out = readAudio(folder.file("out.wav"));
    const double pluginRate = double(c.inputRate) * c.oversample;
    const int64_t pluginFrames =
        input.frames() * c.oversample + std::llround(c.tailSeconds * pluginRate);
    EXPECT_EQ(out.sampleRate, c.outputRate);
    EXPECT_EQ(out.frames(), std::llround(pluginFrames * c.outputRate / pluginRate));
    double energy = 0.0;
    for (const double s : out.samples) {
        energy += s * s;
    }
    EXPECT_GT(energy, 1.0) << "the input did not come through";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RatesAndLengths,
    ::testing::Values(
        RateCase{"TwiceKeepsTheRate", 44100, {"--oversample", "2"}, 2, 44100, 0.0},
        RateCase{
            "FourTimesWithATail", 44100, {"--oversample", "4", "--tail", "0.5"}, 4, 44100, 0.5},
        RateCase{"OnceIsThePlainRender", 48000, {"--oversample", "1"}, 1, 48000, 0.0},
        RateCase{"RateAlone", 44100, {"--rate", "48000"}, 1, 48000, 0.0},
        RateCase{"RateDownWithATail", 96000, {"--rate", "44100", "--tail", "0.25"}, 1, 44100, 0.25},
        RateCase{
            "RateAndOversample", 22050, {"--oversample", "2", "--rate", "96000"}, 2, 96000, 0.0},
        RateCase{
            "RateAtThePluginRate", 44100, {"--oversample", "2", "--rate", "88200"}, 2, 88200, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadRate {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

class RateRejects : public ::testing::TestWithParam<BadRate> {};

TEST_P(RateRejects, AsAUsageErrorWritingNothing) {
    const BadRate& c = GetParam();
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.1, kPcm24Wav));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {folder.file("in.wav"), "-o", folder.file("out.wav")});
    expectRefusal(runRender(args), 2, c.message);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"});
}

const std::string kRateRange = "--rate: the output rate is a whole number of hertz from 8000 to "
                               "768000";

INSTANTIATE_TEST_SUITE_P(
    Values, RateRejects,
    ::testing::Values(
        BadRate{"OversampleThree", {"--oversample", "3"}, "--oversample: 3 not in {1,2,4}"},
        BadRate{"OversampleZero", {"--oversample", "0"}, "--oversample"},
        BadRate{"OversampleEight", {"--oversample", "8"}, "--oversample"},
        BadRate{"OversampleNegative", {"--oversample", "-2"}, "--oversample"},
        BadRate{"OversampleWord", {"--oversample", "two"}, "--oversample"},
        BadRate{"OversampleEmpty", {"--oversample", ""}, "--oversample:  not in {1,2,4}"},
        BadRate{"OversampleTwoPointZero", {"--oversample", "2.0"}, "--oversample"},
        BadRate{"RateZero", {"--rate", "0"}, kRateRange},
        BadRate{"RateBelowTheLowest", {"--rate", "7999"}, kRateRange},
        BadRate{"RateAboveTheHighest", {"--rate", "768001"}, kRateRange},
        BadRate{"RateFraction", {"--rate", "44100.5"}, kRateRange},
        BadRate{"RateNaN", {"--rate", "nan"}, "--rate"},
        BadRate{"RateInfinite", {"--rate", "inf"}, "--rate"},
        BadRate{"RateWord", {"--rate", "fast"}, "--rate"},
        BadRate{"OversampleWithAnalyze", {"--oversample", "2", "--analyze", "x.png"}, "leave out"}),
    [](const auto& info) { return std::string(info.param.name); });

// The batch refuses the same --rate before it opens any file.
TEST(RateRejects, InABatchToo) {
    ScratchFolder folder;
    writeAudio(folder.file("a.wav"), testTone(2, 44100, 0.1, kPcm24Wav));
    writeAudio(folder.file("b.wav"), testTone(2, 44100, 0.1, kPcm24Wav));
    expectRefusal(runRender({"--rate", "5", folder.file("a.wav"), folder.file("b.wav"), "-o",
                             folder.path() + "/"}),
                  2, kRateRange);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.wav", "b.wav"}));
}

struct RateWarning {
    const char* name;
    int inputRate;
    std::vector<std::string> args;
    std::string warning; // "" for none
};

class RateWarnings : public ::testing::TestWithParam<RateWarning> {};

// A rate the plug-in is not made for is rendered, with a warning that says what happens there.
TEST_P(RateWarnings, SayWhatTheRateDoes) {
    const RateWarning& c = GetParam();
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(1, c.inputRate, 0.05, kPcm24Wav));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", folder.file("in.wav"), "-o", folder.file("out.wav")});
    const RunResult run = runRender(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fileBytes(folder.file("out.wav")).empty());
    if (c.warning.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.err.rfind("larkvane-render: warning: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RateWarnings,
    ::testing::Values(RateWarning{"At22050", 22050, {}, "22050 Hz, below 24806.25 Hz"},
                      RateWarning{
                          "At22050SuggestsTwice", 22050, {}, "--oversample 2 runs it at 44100 Hz"},
                      RateWarning{"At22050TimesTwoIsFine", 22050, {"--oversample", "2"}, ""},
                      RateWarning{"At24806IsBelow", 24806, {}, "whistle"},
                      RateWarning{"At24807IsFine", 24807, {}, ""},
                      RateWarning{"At11025TimesTwoSuggestsFour",
                                  11025,
                                  {"--oversample", "2"},
                                  "--oversample 4 runs it at 44100 Hz"},
                      RateWarning{"OutputRateDoesNotCount", 44100, {"--rate", "8000"}, ""},
                      RateWarning{"At768000IsFine", 768000, {}, ""},
                      RateWarning{"At384000TimesFourIsAbove",
                                  384000,
                                  {"--oversample", "4"},
                                  "1536000 Hz, above 768 kHz, where its high cut closes"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each file of a batch that the rate affects is named in its warning, before the renders start.
TEST(RateWarnings, NameTheFileInABatch) {
    ScratchFolder folder;
    writeAudio(folder.file("low.wav"), testTone(1, 22050, 0.05, kPcm24Wav));
    writeAudio(folder.file("fine.wav"), testTone(1, 44100, 0.05, kPcm24Wav));
    ASSERT_EQ(mkdir(folder.file("out").c_str(), 0700), 0);
    const RunResult run = runRender(
        {"-q", folder.file("low.wav"), folder.file("fine.wav"), "-o", folder.file("out") + "/"},
        {});
    EXPECT_EQ(run.status, 0);
    const std::string expected =
        "larkvane-render: " + folder.file("low.wav") + ": warning: the plug-in runs at 22050 Hz";
    EXPECT_EQ(run.err.rfind(expected, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("fine.wav"), std::string::npos) << run.err;
}

// The resampler runs libsoxr's plain engine whatever the environment asks for: its SIMD engine
// gives other last bits, and a processor without AVX has none.
TEST(Resampler, RunsThePlainEngineWhateverTheEnvironmentSays) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.3, kPcm24Wav));
    std::vector<std::vector<uint8_t>> renders;
    for (const char* simd : {"SOXR_USE_SIMD=1", "SOXR_USE_SIMD64=1", "SOXR_USE_SIMD=0"}) {
        RunLimits limits;
        limits.environment = {simd};
        const RunResult run = runRender({"--oversample", "2", "--double", "--bits", "double", "-q",
                                         folder.file("in.wav"), "-o", folder.file("out.wav")},
                                        limits);
        ASSERT_EQ(run.status, 0) << run.err;
        renders.push_back(fileBytes(folder.file("out.wav")));
    }
    EXPECT_EQ(renders[0], renders[2]);
    EXPECT_EQ(renders[1], renders[2]);
    larkvane::render::pinResamplerEngine();
    EXPECT_STREQ(Resampler(44100, 88200).engine(), "cr64");
}

// The resamplers run on one thread with no state shared between renders: the same command, or
// the same file in a batch on two threads at once, gives the same bytes.
TEST(Oversample, GivesTheSameBitsOnEveryRunAndThread) {
    ScratchFolder folder;
    const Audio input = testTone(2, 44100, 0.5, kPcm24Wav);
    writeAudio(folder.file("a.wav"), input);
    writeAudio(folder.file("b.wav"), input);
    const std::vector<std::string> options = {"--oversample", "4",     "--rate", "48000",
                                              "--bits",       "float", "-q"};
    std::vector<std::vector<uint8_t>> renders;
    for (int run = 0; run < 2; ++run) {
        std::vector<std::string> args = options;
        args.insert(args.end(), {folder.file("a.wav"), "-o", folder.file("one.wav")});
        ASSERT_EQ(runRender(args).status, 0);
        renders.push_back(fileBytes(folder.file("one.wav")));
    }
    ASSERT_EQ(mkdir(folder.file("batch").c_str(), 0700), 0);
    std::vector<std::string> batch = options;
    batch.insert(batch.end(), {"-j", "2", folder.file("a.wav"), folder.file("b.wav"), "-o",
                               folder.file("batch") + "/"});
    ASSERT_EQ(runRender(batch).status, 0);
    renders.push_back(fileBytes(folder.file("batch/a.wav")));
    renders.push_back(fileBytes(folder.file("batch/b.wav")));
    ASSERT_GT(renders[0].size(), 48000u);
    for (std::size_t i = 1; i < renders.size(); ++i) {
        EXPECT_EQ(renders[i], renders[0]) << "render " << i;
    }
}

// How far under a 3.1 kHz tone of `amplitude` at `rate` the strongest harmonic lies that the
// rendering folded back below half the rate (dB, positive); the render's other options in
// `options`.
double foldedHarmonicMargin(int rate, double amplitude, const std::vector<std::string>& options) {
    ScratchFolder folder;
    writeAudio(folder.file("tone.wav"), sine(rate, 2.0, 3100.0, amplitude));
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--double", "--bits", "double", "-q", folder.file("tone.wav"), "-o",
                             folder.file("out.wav")});
    const RunResult run = runRender(args);
    EXPECT_EQ(run.status, 0) << run.err;
    const Audio out = readAudio(folder.file("out.wav"));
    const double fundamental = levelAt(out, 3100.0, 1, 2);
    double worst = -400.0;
    for (int n = 2; n <= 120; ++n) {
        const double harmonic = 3100.0 * n;
        const double folded = std::fabs(harmonic - rate * std::round(harmonic / rate));
        if (harmonic > rate / 2.0 && folded > 20.0) {
            worst = std::max(worst, decibels(levelAt(out, folded, 1, 2) / fundamental));
        }
    }
    return -worst;
}

std::string decibelsText(double db) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", db);
    return text;
}

// Harmonics above half the rate fold back into the band; oversampling leaves them out, and four
// times leaves as much out as rendering the tone at 176.4 kHz does. A 3.1 kHz tone is used
// because none of its folded harmonics lands on a true one. -12 and -6 dBFS drive the
// saturator; the figures are the ones the rendering page's table gives.
TEST(Oversample, TakesTheFoldedHarmonicsOut) {
    const std::string page = pageText("docs/rendering.md");
    for (const double amplitude : {0.25, 0.5}) {
        const double plain = foldedHarmonicMargin(44100, amplitude, {});
        const double twice = foldedHarmonicMargin(44100, amplitude, {"--oversample", "2"});
        const double four = foldedHarmonicMargin(44100, amplitude, {"--oversample", "4"});
        const double native = foldedHarmonicMargin(176400, amplitude, {});
        std::printf("%.1f dBFS: strongest folded harmonic %.1f dB under the tone, --oversample 2 "
                    "%.1f dB, --oversample 4 %.1f dB; at 176.4 kHz %.1f dB\n",
                    decibels(amplitude), plain, twice, four, native);
        EXPECT_LT(plain, 55.0) << amplitude;
        EXPECT_GT(twice, plain + 8.0) << amplitude;
        EXPECT_GT(four, plain + 15.0) << amplitude;
        EXPECT_NEAR(four, native, 1.0) << amplitude;
        const std::string level = asPrinted(decibels(amplitude), 0) + " dBFS, ";
        const auto cell = [&page, &level](const std::string& how) {
            const std::vector<std::string> row = tableRow(page, level + how);
            return row.empty() ? "(no row '" + level + how + "')" : row[0];
        };
        EXPECT_EQ(cell("plain"), decibelsText(plain));
        EXPECT_EQ(cell("`--oversample 2`"), decibelsText(twice));
        const std::string fourTimes = cell("`--oversample 4`");
        EXPECT_EQ(fourTimes.rfind(decibelsText(four) + " (", 0), 0u) << fourTimes;
        EXPECT_NE(fourTimes.find("176.4 kHz: " + decibelsText(native) + ")"), std::string::npos)
            << fourTimes;
    }
}

// At 22.05 kHz the plug-in's band split gives a peak near 1.34 kHz; run at twice the rate, the
// response there is the one at 44.1 kHz. The figures are the rendering page's.
TEST(Oversample, TakesThePeakAt22050Out) {
    ScratchFolder folder;
    const auto gainAt = [&folder](int rate, const std::string& oversample) {
        writeAudio(folder.file("tone.wav"), sine(rate, 2.0, 1340.0, 0.01));
        const RunResult run =
            runRender({"--oversample", oversample, "--double", "--bits", "double", "-q",
                       folder.file("tone.wav"), "-o", folder.file("out.wav")});
        EXPECT_EQ(run.status, 0) << run.err;
        return decibels(levelAt(readAudio(folder.file("out.wav")), 1340.0, 1, 2) / 0.01);
    };
    const double plain = gainAt(22050, "1");
    const double twice = gainAt(22050, "2");
    const double native = gainAt(44100, "1");
    std::printf("gain at 1.34 kHz, -40 dBFS: %.1f dB at 22.05 kHz, %.1f dB with --oversample 2, "
                "%.1f dB at 44.1 kHz\n",
                plain, twice, native);
    EXPECT_GT(plain, native + 10.0);
    EXPECT_NEAR(twice, native, 0.5);
    // As the rendering page gives them.
    const std::string page = collapsed(pageText("docs/rendering.md"));
    for (const std::string& said : {decibelsText(plain) + " louder at 22.05 kHz plain",
                                    decibelsText(twice) + " louder with `--oversample 2`",
                                    "the " + decibelsText(native) + " it gets at 44.1 kHz"}) {
        EXPECT_NE(page.find(said), std::string::npos) << "docs/rendering.md does not say: " << said;
    }
}

} // namespace
} // namespace tooltest
