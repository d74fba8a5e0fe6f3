#include "dsp/Cabinet.h"
#include "tests/support/BitView.h"
#include "tests/support/DefaultSetting.h"
#include "tests/support/EngineRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace larkvane {
namespace {

using test::defaultSetting;
using test::freshChannel;
using test::sameBytes;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

BlockCoefficients speakers(float hSpeakr, float lSpeakr, float output = 0.8f,
                           float rate = 44100.f) {
    ParameterValues p = defaultSetting();
    p[kHSpeakr] = hSpeakr;
    p[kLSpeakr] = lSpeakr;
    p[kOutput] = output;
    return makeBlockCoefficients(p, rate);
}

// Gives the cascades some history to remember.
void warmUp(ChannelState& s, int frames = 3000) {
    const BlockCoefficients k = speakers(0.8f, 0.4f);
    for (int i = 0; i < frames; ++i) {
        processCabinet(0.9 * std::sin(0.07 * i) + 0.3, s, k);
    }
}

TEST(Cabinet, SaturationClampsLowerBoundFirst) {
    struct Case {
        double x, expected;
    };
    const Case cases[] = {
        {kNaN, -1.0},  {-kNaN, -1.0},        {kInf, 1.0},
        {-kInf, -1.0}, {kHalfPi, 1.0},       {-kHalfPi, -1.0},
        {2.0, 1.0},    {-1e300, -1.0},       {std::nextafter(kHalfPi, 4.0), 1.0},
        {0.0, 0.0},    {0.5, std::sin(0.5)}, {-1.5, std::sin(-1.5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturate(c.x), c.expected) << c.x;
        // Through the whole cabinet with both cascades transparent or off.
        BlockCoefficients k = speakers(1.0f, 0.0f, 1.0f);
        k.lowPoles = 0.0;
        ChannelState s = freshChannel();
        EXPECT_EQ(processCabinet(c.x, s, k), c.expected) << c.x;
    }
}

// hSpeakr 1: every high-cut pole passes its input; lSpeakr 0 with zero memories subtracts
// nothing, so the cabinet is the saturation times the output level, to the bit.
TEST(Cabinet, TransparentAtHighSpeakerOne) {
    const BlockCoefficients k = speakers(1.0f, 0.0f, 0.8f);
    ASSERT_EQ(k.highCoef, 1.0);
    ChannelState s = freshChannel();
    for (int i = 0; i < 2000; ++i) {
        const double x = 1.7 * std::sin(0.013 * i * i);
        ASSERT_EQ(processCabinet(x, s, k), saturate(x) * static_cast<double>(0.8f)) << i;
    }
    for (const double v : {0.3, -2.0, 1e-9}) {
        double a = 0.77, b = -0.2;
        EXPECT_EQ(speakerPole(v, 1.0, a, b), v);
    }
}

// hSpeakr 0: three poles run, each returning its first memory unchanged, so the output is the
// third pole's memory times the output level, constant while the setting lasts.
TEST(Cabinet, HighSpeakerZeroFreezesThePoles) {
    const BlockCoefficients k = speakers(0.0f, 0.4f, 0.8f);
    ASSERT_EQ(k.highCoef, 0.0);
    ASSERT_EQ(k.highPoles, 3.0);

    ChannelState fresh = freshChannel();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(processCabinet(0.5 * std::sin(0.1 * i), fresh, k), 0.0);
    }

    ChannelState used = freshChannel();
    warmUp(used);
    const double held = used.highCutA[2];
    ASSERT_NE(held, 0.0);
    double highA[kPoleTableSize], highB[kPoleTableSize];
    std::memcpy(highA, used.highCutA, sizeof highA);
    std::memcpy(highB, used.highCutB, sizeof highB);
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(processCabinet(std::sin(0.2 * i), used, k), held * static_cast<double>(0.8f));
    }
    EXPECT_EQ(std::memcmp(highA, used.highCutA, sizeof highA), 0);
    EXPECT_EQ(std::memcmp(highB, used.highCutB, sizeof highB), 0);
}

// lSpeakr 0: three low-cut poles return their first memories; the low cut subtracts inv times
// each of them from the sample, in pole order.
TEST(Cabinet, LowSpeakerZeroSubtractsTheFrozenMemories) {
    BlockCoefficients k = speakers(1.0f, 0.0f, 1.0f);
    ASSERT_EQ(k.lowCoef, 0.0);
    ASSERT_EQ(k.lowPoles, 3.0);
    ChannelState s = freshChannel();
    warmUp(s);
    const ChannelState before = s;
    const double inv = 1.0 / 3.0;
    for (const double x : {0.0, 0.4, -1.2, 3.0}) {
        const double expected =
            ((saturate(x) - inv * before.lowCutA[0]) - inv * before.lowCutA[1]) -
            inv * before.lowCutA[2];
        EXPECT_EQ(processCabinet(x, s, k), expected) << x;
    }
    EXPECT_EQ(std::memcmp(before.lowCutA, s.lowCutA, sizeof s.lowCutA), 0);
    EXPECT_EQ(std::memcmp(before.lowCutB, s.lowCutB, sizeof s.lowCutB), 0);
    // With clean memories the frozen low cut subtracts nothing.
    ChannelState clean = freshChannel();
    EXPECT_EQ(processCabinet(0.4, clean, k), saturate(0.4));
}

// lSpeakr 1: 35 transparent poles, each subtracting a 35th of the sine output: only rounding
// residue is left.
TEST(Cabinet, LowSpeakerOneLeavesOnlyResidue) {
    const BlockCoefficients k = speakers(1.0f, 1.0f, 1.0f);
    ASSERT_EQ(k.lowPoles, 35.0);
    ChannelState s = freshChannel();
    double largest = 0.0;
    for (int i = 0; i < 1000; ++i) {
        const double x = 1.3 * std::sin(0.05 * i);
        const double out = processCabinet(x, s, k);
        ASSERT_LE(std::fabs(out), 1e-14 * std::fabs(saturate(x)) + 1e-300) << i;
        largest = std::fmax(largest, std::fabs(out));
    }
    EXPECT_GT(largest, 0.0);
}

struct BoundCase {
    double bound;
    int poles;
};

// One pole for every j below the bound: rounded up, exactly the bound when whole, none when
// not above zero, never more than the tables hold.
const BoundCase kBoundCases[] = {
    {3.0, 3},  {3.8192, 4}, {35.0, 35}, {34.5, 35}, {28.6, 29},  {1e-300, 1}, {0.0, 0},
    {-0.0, 0}, {-3.0, 0},   {kNaN, 0},  {37.0, 37}, {36.01, 37}, {1e9, 37},   {kInf, 37},
};

int changedEntries(const double* before, const double* after) {
    int last = 0;
    for (int j = 0; j < kPoleTableSize; ++j) {
        if (test::bitsOf(before[j]) != test::bitsOf(after[j])) {
            last = j + 1;
        }
    }
    return last;
}

ChannelState seededChannel() {
    ChannelState s = freshChannel();
    for (int j = 0; j < kPoleTableSize; ++j) {
        s.highCutA[j] = s.lowCutA[j] = 0.25 + 0.01 * j;
        s.highCutB[j] = s.lowCutB[j] = -0.125;
    }
    return s;
}

TEST(Cabinet, PoleCountsFollowTheBounds) {
    for (const BoundCase& c : kBoundCases) {
        SCOPED_TRACE(c.bound);
        EXPECT_EQ(poleCount(c.bound), c.poles);

        BlockCoefficients k = speakers(0.5f, 0.5f);
        k.highCoef = k.lowCoef = 0.5;
        k.highPoles = c.bound;
        k.lowPoles = -1.0;
        ChannelState high = seededChannel();
        const ChannelState highBefore = high;
        processCabinet(0.6, high, k);
        EXPECT_EQ(changedEntries(highBefore.highCutA, high.highCutA), c.poles);
        EXPECT_EQ(changedEntries(highBefore.highCutB, high.highCutB), c.poles);
        EXPECT_TRUE(sameBytes(highBefore.lowCutA, high.lowCutA));
        EXPECT_TRUE(sameBytes(highBefore.lowCutB, high.lowCutB));

        k.highPoles = -1.0;
        k.lowPoles = c.bound;
        ChannelState low = seededChannel();
        const ChannelState lowBefore = low;
        const double out = processCabinet(0.6, low, k);
        EXPECT_EQ(changedEntries(lowBefore.lowCutA, low.lowCutA), c.poles);
        EXPECT_EQ(changedEntries(lowBefore.lowCutB, low.lowCutB), c.poles);
        EXPECT_TRUE(sameBytes(lowBefore.highCutA, low.highCutA));
        EXPECT_EQ(low.compGain, 1.0);
        EXPECT_EQ(low.compRate, 100.0);
        if (c.poles == 0) {
            EXPECT_EQ(out, saturate(0.6) * k.outputGain);
        }
    }
    // At 44.1 kHz and the defaults: 4 low-cut and 29 high-cut poles.
    const BlockCoefficients k = makeBlockCoefficients(defaultSetting(), 44100.0f);
    EXPECT_EQ(poleCount(k.lowPoles), 4);
    EXPECT_EQ(poleCount(k.highPoles), 29);
}

// Entries beyond the current count keep their values and are used as they are when the count
// rises again.
TEST(Cabinet, MemoriesBeyondTheCountWaitForIt) {
    ChannelState s = freshChannel();
    warmUp(s);
    const ChannelState afterWarmUp = s;
    const BlockCoefficients few = speakers(0.0f, 0.0f); // 3 poles each
    for (int i = 0; i < 200; ++i) {
        processCabinet(std::sin(0.3 * i), s, few);
    }
    for (int j = 3; j < kPoleTableSize; ++j) {
        EXPECT_EQ(s.highCutA[j], afterWarmUp.highCutA[j]) << j;
        EXPECT_EQ(s.lowCutB[j], afterWarmUp.lowCutB[j]) << j;
    }
    ChannelState cleared = s;
    for (int j = 3; j < kPoleTableSize; ++j) {
        cleared.highCutA[j] = cleared.highCutB[j] = 0.0;
    }
    const BlockCoefficients many = speakers(0.8f, 0.4f);
    EXPECT_NE(processCabinet(0.1, s, many), processCabinet(0.1, cleared, many));
}

// The pole itself, against its definition on a few hand-worked values.
TEST(Cabinet, SpeakerPoleSteps) {
    double a = 0.5, b = 0.25;
    const double out = speakerPole(1.0, 0.5, a, b);
    // b' = (1 - 0.5) * 0.5 + 0.5 * 0.25 = 0.375; w = (0.5 * 0.375 + 0.5) * 0.5 = 0.34375
    // v' = 0.34375 + 0.5 = 0.84375; a' = 0.34375 + 0.84375 * 0.5 = 0.765625
    EXPECT_EQ(b, 0.375);
    EXPECT_EQ(out, 0.84375);
    EXPECT_EQ(a, 0.765625);

    // Unity gain at zero frequency.
    double sa = 0.0, sb = 0.0, y = 0.0;
    for (int i = 0; i < 20000; ++i) {
        y = speakerPole(-0.6, 0.05, sa, sb);
    }
    EXPECT_NEAR(y, -0.6, 1e-12);
}

} // namespace
} // namespace larkvane
