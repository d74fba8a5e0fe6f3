#include "ReferenceChain.h"
#include "dsp/CompressorStages.h"
#include "tests/support/BitView.h"
#include "tests/support/DefaultSetting.h"
#include "tests/support/EngineRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace larkvane {
namespace {

using test::defaultSetting;
using test::freshChannel;
using test::sameBytes;
using test::withParameter;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

BlockCoefficients defaultsAt(float rate) {
    return makeBlockCoefficients(defaultSetting(), rate);
}

// Each section has unity gain for a steady input: output and first memory go to U, the second
// memory to zero, from the fastest coefficient to the slowest at 44.1 kHz.
TEST(CompressorStages, SectionConvergesOnSteadyInput) {
    double c = 0.9;
    for (int section = 0; section < kSectionsPerStage; ++section) {
        SCOPED_TRACE(section);
        const double input = -0.37;
        double a = 0.0, b = 0.0, y = 0.0;
        for (int i = 0; i < 40000; ++i) {
            y = crossoverSection(input, c, a, b);
        }
        EXPECT_NEAR(y, input, 1e-12);
        EXPECT_NEAR(a, input, 1e-12);
        EXPECT_NEAR(b, 0.0, 1e-12);
        c = c * kSectionRatio;
    }
    EXPECT_NEAR(c / kSectionRatio, 0.01916, 5e-6);
}

// For a steady stage input the bands 0 to 8 die away and the sum tends to bandGain[9] * U.
TEST(CompressorStages, SteadyInputLeavesOnlyTheLowestBand) {
    const BlockCoefficients k = defaultsAt(44100.0f);
    ChannelState s = freshChannel();
    double total = 0.0;
    for (int i = 0; i < 40000; ++i) {
        total = weightedBandSum(0.5, s.stageA[0], s.stageB[0], k);
    }
    EXPECT_NEAR(total, k.bandGain[9] * 0.5, 1e-12);
    EXPECT_NE(k.bandGain[9], 1.0);
}

// With every weight 1.0 the bands add back up to the input, so a stage is the gain computer alone.
TEST(CompressorStages, UnitBandGainsReduceAStageToTheGainComputer) {
    ParameterValues p = defaultSetting();
    for (const int index : {kPresnce, kHigh, kMid, kLow, kSub}) {
        p[index] = 0.5f;
    }
    const BlockCoefficients k = makeBlockCoefficients(p, 44100.0f);
    for (int i = 0; i < kBandCount; ++i) {
        ASSERT_EQ(k.bandGain[i], 1.0);
    }
    ChannelState stage = freshChannel();
    ChannelState alone = freshChannel();
    std::mt19937 gen(4);
    std::uniform_real_distribution<double> dist(-1.5, 1.5);
    for (int i = 0; i < 5000; ++i) {
        const double x = dist(gen);
        const double total = weightedBandSum(x, stage.stageA[0], stage.stageB[0], k);
        ASSERT_NEAR(total, x, 1e-14) << i;
        const double viaStage = gainComputer(total, stage, k);
        const double viaGainOnly = gainComputer(x, alone, k);
        ASSERT_NEAR(viaStage, viaGainOnly, 1e-12) << i;
        ASSERT_NEAR(stage.compGain, alone.compGain, 1e-12) << i;
    }
}

struct GainCase {
    const char* what;
    double total;
    double expected; // compGain after the stage
};

// threshold 0.25, g 0.5, r 100, so v = total * 2.0 exactly.
const GainCase kGainCases[] = {
    // |v| 2.0 is above 1.0: the gain rises by |v| * threshold / r.
    {"rise", 1.0, (2.0 * 0.25 + 100.0 * 0.5) / 100.0},
    {"rise, negative", -1.0, (2.0 * 0.25 + 100.0 * 0.5) / 100.0},
    // |v| exactly 1.0: threshold / 1.0 equals threshold, so it lowers.
    {"lower at exactly 1.0", 0.5, (100.0 * 0.5 - 0.25) / 100.0},
    {"lower", -0.25, (100.0 * 0.5 - 0.25 / 0.5) / 100.0},
    // |v| at or below the threshold recovers by (threshold + 1.1 - |v|) / r^2.
    {"recover at the threshold", 0.125, (((0.25 + 1.1) - 0.25) + 10000.0 * 0.5) / 10000.0},
    {"recover", 0.05, (((0.25 + 1.1) - 0.1) + 10000.0 * 0.5) / 10000.0},
    {"recover from zero", 0.0, ((0.25 + 1.1) + 10000.0 * 0.5) / 10000.0},
};

BlockCoefficients gainComputerCoefficients(double threshold) {
    BlockCoefficients k{};
    k.threshold = threshold;
    k.speedScale = 80.0;
    return k;
}

TEST(CompressorStages, GainComputerDirections) {
    const BlockCoefficients k = gainComputerCoefficients(0.25);
    for (const GainCase& c : kGainCases) {
        SCOPED_TRACE(c.what);
        ChannelState s = freshChannel();
        s.compGain = 0.5;
        s.compRate = 100.0;
        const double v = c.total * 2.0;
        const double out = gainComputer(c.total, s, k);
        EXPECT_EQ(s.compGain, c.expected);
        // The output uses the new gain and the v formed with the old one.
        EXPECT_EQ(out, (c.expected * c.expected) * v);
        EXPECT_EQ(s.compRate, (std::fabs(out * 80.0) + 99.0 * 100.0) / 100.0);
    }
}

TEST(CompressorStages, GainAndRateAreClampedUpperBoundFirst) {
    const BlockCoefficients k = gainComputerCoefficients(0.5);
    // Recovery past 1.0 is held at 1.0.
    ChannelState high = freshChannel();
    high.compGain = 1.0;
    high.compRate = 100.0;
    gainComputer(0.01, high, k);
    EXPECT_EQ(high.compGain, 1.0);
    // Lowering below the threshold is held at the threshold.
    ChannelState low = freshChannel();
    low.compGain = 0.5;
    low.compRate = 1.0;
    gainComputer(0.9, low, k);
    EXPECT_EQ(low.compGain, 0.5);
    // The rate is held within speedScale .. 2 * speedScale.
    EXPECT_EQ(low.compRate, 80.0);
    ChannelState loud = freshChannel();
    loud.compRate = 150.0;
    gainComputer(1e6, loud, k);
    EXPECT_EQ(loud.compRate, 160.0);
}

// From 100 the first stage moves the rate into speedScale .. 2 * speedScale; on quiet input it
// then falls by about one per stage until it rests at speedScale.
TEST(CompressorStages, RateAfterTheFirstStageAtTheDefaults) {
    const BlockCoefficients k = defaultsAt(44100.0f);
    ChannelState s = freshChannel();
    const double quiet = 4294967255.0 * 1.18e-17;
    compressorStage(quiet, 0, s, k);
    EXPECT_EQ(s.compRate, 164.0000021457672);
    EXPECT_EQ(s.compGain, 1.0);

    ChannelState falling = freshChannel();
    falling.compRate = 300.0;
    double previous = falling.compRate;
    for (int stage = 0; stage < 400; ++stage) {
        compressorStage(quiet, stage % 4, falling, k);
        const double drop = previous - falling.compRate;
        if (falling.compRate > k.speedScale) {
            ASSERT_NEAR(drop, 1.0, 1e-6) << stage;
        }
        previous = falling.compRate;
    }
    EXPECT_EQ(falling.compRate, 164.0000021457672);
    EXPECT_EQ(falling.compGain, 1.0);
}

// No stage runs at a count of zero or less; no more than the 20 rows ever run.
TEST(CompressorStages, StageCountIsKeptWithinTheRows) {
    const BlockCoefficients base = defaultsAt(44100.0f);
    for (const int32_t count : {0, -1, -20, INT32_MIN}) {
        BlockCoefficients k = base;
        k.stageCount = count;
        ChannelState s = freshChannel();
        const ChannelState before = s;
        EXPECT_EQ(runCompressorStages(0.75, s, k), 0.75);
        EXPECT_TRUE(std::isnan(runCompressorStages(kNaN, s, k)));
        EXPECT_TRUE(sameBytes(s, before)) << count;
    }
    for (const int32_t count : {21, 25, 1000, INT32_MAX}) {
        BlockCoefficients k = base;
        k.stageCount = count;
        BlockCoefficients twenty = base;
        twenty.stageCount = 20;
        ChannelState s = freshChannel(), t = freshChannel();
        for (int i = 0; i < 64; ++i) {
            const double x = std::sin(0.3 * i);
            ASSERT_EQ(runCompressorStages(x, s, k), runCompressorStages(x, t, twenty));
        }
        EXPECT_TRUE(sameBytes(s, t)) << count;
    }
}

// Rows of stages that do not run keep their values; when Compres rises again those stages
// go on from there.
TEST(CompressorStages, RowsNotRunKeepTheirValues) {
    EngineState state = test::freshEngine();
    const ParameterValues full = withParameter(defaultSetting(), kCompres, 1.0f);
    const ParameterValues four = defaultSetting();
    const test::StereoBuffer<double> in = test::widened(test::testSignal(2000, 8));
    test::processAll(state, full, 44100.0f, in);
    const EngineState afterFull = state;
    test::processAll(state, four, 44100.0f, in);
    for (int row = 0; row < kMaxStages; ++row) {
        const bool same = std::memcmp(state.left.stageA[row], afterFull.left.stageA[row],
                                      sizeof state.left.stageA[row]) == 0 &&
                          std::memcmp(state.left.stageB[row], afterFull.left.stageB[row],
                                      sizeof state.left.stageB[row]) == 0;
        EXPECT_EQ(same, row >= 4) << "row " << row;
    }
    // Compres up again: the kept rows are used as they are, not from zero.
    EngineState kept = state, cleared = state;
    for (int row = 4; row < kMaxStages; ++row) {
        for (int k = 0; k < kSectionsPerStage; ++k) {
            cleared.left.stageA[row][k] = cleared.left.stageB[row][k] = 0.0;
        }
    }
    const auto outKept = test::processAll(kept, full, 44100.0f, in);
    const auto outCleared = test::processAll(cleared, full, 44100.0f, in);
    EXPECT_NE(outKept.left, outCleared.left);
    EXPECT_EQ(outKept.right, outCleared.right);
}

// Called directly, a NaN latches into the rows that run and leaves the others clean; the gain
// goes to 1.0 and the rate to 2 * speedScale after each stage.
TEST(CompressorStages, NaNInTheStagesTakesTheRecoveryBranchAndLatches) {
    const BlockCoefficients k = defaultsAt(44100.0f);
    ChannelState s = freshChannel();
    EXPECT_TRUE(std::isnan(runCompressorStages(kNaN, s, k)));
    EXPECT_EQ(s.compGain, 1.0);
    EXPECT_EQ(s.compRate, k.speedScale + k.speedScale);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(std::isnan(runCompressorStages(0.25, s, k)));
        EXPECT_EQ(s.compGain, 1.0);
        EXPECT_EQ(s.compRate, 2.0 * k.speedScale);
    }
    for (int row = 0; row < kMaxStages; ++row) {
        for (int sec = 0; sec < kSectionsPerStage; ++sec) {
            EXPECT_EQ(std::isnan(s.stageA[row][sec]), row < k.stageCount);
        }
    }
    // An infinity gives infinity minus infinity in band 0 at once.
    ChannelState inf = freshChannel();
    EXPECT_TRUE(std::isnan(compressorStage(kInf, 0, inf, k)));
}

// At the engine, non-finite input is silence: nothing latches and the channel keeps following.
TEST(CompressorStages, NonFiniteInputLeavesTheChannelClean) {
    EngineState state = test::freshEngine();
    const ParameterValues p = withParameter(defaultSetting(), kCompres, 1.0f);
    test::StereoBuffer<double> in(3000);
    for (std::size_t i = 0; i < in.frames(); ++i) {
        in.left[i] = in.right[i] = 0.5 * std::sin(0.01 * static_cast<double>(i));
    }
    in.left[100] = kNaN;
    in.right[200] = kInf;
    in.left[300] = -kInf;
    in.right[400] = 1e300;
    const auto out = test::processAll(state, p, 44100.0f, in);
    for (std::size_t i = 0; i < out.frames(); ++i) {
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
    }
    EXPECT_GT(std::fabs(out.left.back()), 1e-3);
}

double largestMemory(const ChannelState& c) {
    double largest = 0.0;
    for (int row = 0; row < kMaxStages; ++row) {
        for (int k = 0; k < kSectionsPerStage; ++k) {
            largest = std::fmax(largest, std::fabs(c.stageA[row][k]));
            largest = std::fmax(largest, std::fabs(c.stageB[row][k]));
        }
    }
    return largest;
}

// At 22.05 kHz and 8 kHz the unlimited coefficient would pass the golden ratio and overflow
// within a fraction of a second. Limited, the stages stay finite on loud input for seconds, and
// their memories no larger than in the first second (many stages at a low threshold do amplify
// loud input by design, at every rate).
TEST(CompressorStages, LowRatesStayBoundedOnLoudInput) {
    for (const float rate : {22050.0f, 8000.0f}) {
        for (const float compres : {0.6f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, compres " << compres);
            const ParameterValues p = withParameter(defaultSetting(), kCompres, compres);
            EngineState state = test::freshEngine();
            const std::size_t frames = static_cast<std::size_t>(rate);
            test::StereoBuffer<double> in(frames);
            std::mt19937 gen(77);
            std::uniform_real_distribution<double> noise(-4.0, 4.0);
            double firstSecond = 0.0, later = 0.0;
            for (int second = 0; second < 6; ++second) {
                for (std::size_t i = 0; i < frames; ++i) {
                    in.left[i] = 2.0 * std::sin(0.3 * static_cast<double>(i));
                    in.right[i] = noise(gen);
                }
                const auto out = test::processAll(state, p, rate, in);
                for (std::size_t i = 0; i < frames; ++i) {
                    ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]));
                    ASSERT_LE(std::fabs(out.left[i]), 2.0);
                }
                const double worst =
                    std::fmax(largestMemory(state.left), largestMemory(state.right));
                ASSERT_TRUE(std::isfinite(worst));
                double& slot = second == 0 ? firstSecond : later;
                slot = std::fmax(slot, worst);
            }
            EXPECT_LT(later, 10.0 * firstSecond);
            EXPECT_LT(later, 1e30);
        }
    }

    // The unlimited sections do overflow here, so the limit is what keeps the channel alive.
    const reference::Coefficients k = reference::setUp(defaultSetting(), 22050.0f);
    reference::Channel ch;
    bool overflowed = false;
    for (int i = 0; i < 22050 && !overflowed; ++i) {
        overflowed = !std::isfinite(reference::stages(2.0 * std::sin(0.3 * i), ch, k));
    }
    EXPECT_TRUE(overflowed);
}

void expectSameChannel(const ChannelState& engine, const reference::Channel& ref) {
    EXPECT_EQ(std::memcmp(engine.stageA, ref.stageA, sizeof ref.stageA), 0);
    EXPECT_EQ(std::memcmp(engine.stageB, ref.stageB, sizeof ref.stageB), 0);
    EXPECT_EQ(std::memcmp(engine.highCutA, ref.highA, sizeof ref.highA), 0);
    EXPECT_EQ(std::memcmp(engine.highCutB, ref.highB, sizeof ref.highB), 0);
    EXPECT_EQ(std::memcmp(engine.lowCutA, ref.lowA, sizeof ref.lowA), 0);
    EXPECT_EQ(std::memcmp(engine.lowCutB, ref.lowB, sizeof ref.lowB), 0);
    EXPECT_EQ(test::bitsOf(engine.compGain), test::bitsOf(ref.gain));
    EXPECT_EQ(test::bitsOf(engine.compRate), test::bitsOf(ref.rate));
}

// From 24806.25 Hz up the limit never applies: the engine gives the bits of the unlimited
// formula, output and every memory, on both paths.
TEST(CompressorStages, RatesFrom24806HzUpMatchTheUnlimitedFormula) {
    struct Setting {
        float rate;
        ParameterValues p;
    };
    ParameterValues heavy = defaultSetting();
    heavy[kCompres] = 1.0f;
    heavy[kPresnce] = 1.0f;
    heavy[kSub] = 0.05f;
    heavy[kSpeed] = 0.0f;
    ParameterValues light = defaultSetting();
    light[kCompres] = 0.4f;
    light[kHSpeakr] = 0.2f;
    light[kLSpeakr] = 0.95f;
    light[kSpeed] = 1.0f;
    const Setting settings[] = {{44100.0f, defaultSetting()},
                                {24810.0f, defaultSetting()},
                                {24810.0f, heavy},
                                {44100.0f, heavy},
                                {24806.25f, light},
                                {96000.0f, heavy}};
    const test::StereoBuffer<float> in = test::testSignal(6000, 31, 1.5f);
    for (const Setting& s : settings) {
        SCOPED_TRACE(testing::Message() << s.rate << " Hz, compres " << s.p[kCompres]);
        const reference::Coefficients k = reference::setUp(s.p, s.rate);
        EngineState engine = test::freshEngine();
        reference::Stereo ref{{}, {}, engine.rngL, engine.rngR};
        const auto outFloat = test::processAll(engine, s.p, s.rate, in);
        for (std::size_t i = 0; i < in.frames(); ++i) {
            float l, r;
            ref.frame(in.left[i], in.right[i], l, r, k);
            ASSERT_EQ(test::bitsOf(l), test::bitsOf(outFloat.left[i])) << i;
            ASSERT_EQ(test::bitsOf(r), test::bitsOf(outFloat.right[i])) << i;
        }
        const test::StereoBuffer<double> wide = test::widened(in);
        const auto outDouble = test::processAll(engine, s.p, s.rate, wide);
        for (std::size_t i = 0; i < in.frames(); ++i) {
            double l, r;
            ref.frame(wide.left[i], wide.right[i], l, r, k);
            ASSERT_EQ(test::bitsOf(l), test::bitsOf(outDouble.left[i])) << i;
            ASSERT_EQ(test::bitsOf(r), test::bitsOf(outDouble.right[i])) << i;
        }
        expectSameChannel(engine.left, ref.left);
        expectSameChannel(engine.right, ref.right);
        EXPECT_EQ(engine.rngL, ref.rngL);
        EXPECT_EQ(engine.rngR, ref.rngR);
    }
}

// Random settings within 0..1 and its corners, rates from 24806.25 Hz up, random block sizes and
// both paths: the engine and the plain transcription agree on every bit.
void expectRandomSettingsMatch(test::Path path) {
    std::mt19937 gen(2024);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float rates[] = {24806.25f, 32000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f};
    const test::StereoBuffer<float> in = test::testSignal(1500, 99, 2.0f);
    const test::StereoBuffer<double> wide = test::widened(in);
    for (int round = 0; round < 40; ++round) {
        ParameterValues p;
        for (float& v : p) {
            const float pick = unit(gen);
            v = pick < 0.1f ? 0.0f : pick > 0.9f ? 1.0f : unit(gen);
        }
        const float rate = rates[round % std::size(rates)];
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << rate << " Hz");
        const BlockCoefficients engineK = makeBlockCoefficients(p, rate);
        const reference::Coefficients k = reference::setUp(p, rate);
        ASSERT_EQ(engineK.stageCount, k.stageCount);
        ASSERT_EQ(test::bitsOf(engineK.threshold), test::bitsOf(k.threshold));
        ASSERT_EQ(test::bitsOf(engineK.stageCoef), test::bitsOf(k.stageCoef));
        ASSERT_EQ(test::bitsOf(engineK.speedScale), test::bitsOf(k.speedScale));
        ASSERT_EQ(test::bitsOf(engineK.lowPoles), test::bitsOf(k.lowPoles));
        ASSERT_EQ(test::bitsOf(engineK.highPoles), test::bitsOf(k.highPoles));
        ASSERT_EQ(std::memcmp(engineK.bandGain, k.band, sizeof k.band), 0);

        EngineState engine = test::freshEngine(4294934529u + round, 4294967295u - round);
        reference::Stereo ref{{}, {}, engine.rngL, engine.rngR};
        std::size_t begin = 0;
        bool useFloat = round % 2 == 0;
        test::StereoBuffer<float> outF(in.frames());
        test::StereoBuffer<double> outD(in.frames());
        while (begin < in.frames()) {
            const std::size_t end = std::min(in.frames(), begin + 1 + gen() % 400);
            if (useFloat) {
                test::processRange(engine, p, rate, in, outF, begin, end, path);
            } else {
                test::processRange(engine, p, rate, wide, outD, begin, end, path);
            }
            for (std::size_t i = begin; i < end; ++i) {
                if (useFloat) {
                    float l, r;
                    ref.frame(in.left[i], in.right[i], l, r, k);
                    ASSERT_EQ(test::bitsOf(l), test::bitsOf(outF.left[i])) << i;
                    ASSERT_EQ(test::bitsOf(r), test::bitsOf(outF.right[i])) << i;
                } else {
                    double l, r;
                    ref.frame(wide.left[i], wide.right[i], l, r, k);
                    ASSERT_EQ(test::bitsOf(l), test::bitsOf(outD.left[i])) << i;
                    ASSERT_EQ(test::bitsOf(r), test::bitsOf(outD.right[i])) << i;
                }
            }
            begin = end;
            useFloat = !useFloat;
        }
        expectSameChannel(engine.left, ref.left);
        expectSameChannel(engine.right, ref.right);
    }
}

TEST(CompressorStages, RandomSettingsMatchThePlainTranscription) {
    expectRandomSettingsMatch(test::Path::engine);
    expectRandomSettingsMatch(test::Path::plain);
}

} // namespace
} // namespace larkvane
