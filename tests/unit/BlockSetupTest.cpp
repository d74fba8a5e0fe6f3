/*
 * Pins down what makeBlockCoefficients derives from a parameter set and a sample rate, before any
 * audio is processed. Settings go in through withParameter, and the resulting BlockCoefficients
 * are checked against literal numbers, against a second set-up that should act the same, or
 * against the plain formula in reference::setUp. Exact and bitwise checks are used where the
 * arithmetic must not drift, tolerances where the expected number is written rounded. State is
 * carried between set-ups only in the last test, which passes one SetupPowers through a series of
 * changes.
 */
#include "ReferenceChain.h"
#include "tests/support/BitView.h"
#include "tests/support/DefaultSetting.h"
#include "tests/support/EngineRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace larkvane {
namespace {

using test::bitsOf;
using test::defaultSetting;
using test::withParameter;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Compares bit patterns because == would accept -0.0 for 0.0 and would reject two identical NaNs.
// A field added to BlockCoefficients needs a line here, or the tests built on this helper will not
// notice it differing.
void expectSameCoefficients(const BlockCoefficients& a, const BlockCoefficients& b) {
    EXPECT_EQ(bitsOf(a.rateScale), bitsOf(b.rateScale));
    EXPECT_EQ(a.stageCount, b.stageCount);
    EXPECT_EQ(bitsOf(a.threshold), bitsOf(b.threshold));
    EXPECT_EQ(bitsOf(a.stageCoef), bitsOf(b.stageCoef));
    EXPECT_EQ(bitsOf(a.speedScale), bitsOf(b.speedScale));
    EXPECT_EQ(bitsOf(a.highCoef), bitsOf(b.highCoef));
    EXPECT_EQ(bitsOf(a.highPoles), bitsOf(b.highPoles));
    EXPECT_EQ(bitsOf(a.lowCoef), bitsOf(b.lowCoef));
    EXPECT_EQ(bitsOf(a.lowPoles), bitsOf(b.lowPoles));
    EXPECT_EQ(bitsOf(a.outputGain), bitsOf(b.outputGain));
    for (int i = 0; i < kBandCount; ++i) {
        EXPECT_EQ(bitsOf(a.bandGain[i]), bitsOf(b.bandGain[i])) << "band " << i;
    }
}

TEST(BlockSetup, DefaultsAt44100) {
    const BlockCoefficients k = makeBlockCoefficients(defaultSetting(), 44100.0f);
    EXPECT_EQ(k.rateScale, 1.0);
    EXPECT_EQ(k.stageCount, 4);
    // Slightly under 0.7084 because 0.6f widens to about 0.600000024. The value fits 1 - 0.81 *
    // compres^2.
    EXPECT_EQ(k.threshold, 0.7083999768257137);
    // Even entries are the anchors and odd ones the mean of their neighbours: (1.264911073 +
    // 1.183215947) / 2 = 1.224063510 for band 1. Band 9 has no right-hand neighbour and repeats
    // band 8.
    const double bands[kBandCount] = {1.264911073, 1.224063510, 1.183215947, 1.091607973,
                                      1.0,         1.091607973, 1.183215947, 1.038821572,
                                      0.894427198, 0.894427198};
    for (int i = 0; i < kBandCount; ++i) {
        EXPECT_NEAR(k.bandGain[i], bands[i], 1e-9) << "band " << i;
    }
    EXPECT_EQ(k.bandGain[4], 1.0);
    EXPECT_EQ(bitsOf(k.bandGain[9]), bitsOf(k.bandGain[8]));
    EXPECT_EQ(k.stageCoef, 0.9);
    EXPECT_EQ(k.speedScale, 164.0000021457672);
    // pow(x, 1.0) is x: the coefficient is the parameter itself.
    EXPECT_EQ(k.highCoef, static_cast<double>(0.8f));
    // The pole bounds follow from the coefficients as 3 + 32 * coef: 3 + 32 * 0.8 = 28.6 here, and
    // 3 + 32 * 0.0256 = 3.8192 for the low cut.
    EXPECT_NEAR(k.highPoles, 28.60000038, 1e-8);
    EXPECT_NEAR(k.lowCoef, 0.0256000015, 1e-10);
    EXPECT_NEAR(k.lowPoles, 3.81920005, 1e-8);
    EXPECT_EQ(k.outputGain, static_cast<double>(0.8f));
}

TEST(BlockSetup, RateScaleMultipliesByTheInverseOf44100) {
    const BlockCoefficients at37800 = makeBlockCoefficients(defaultSetting(), 37800.0f);
    EXPECT_EQ(at37800.rateScale, 0.8571428571428572);
    // The two ways of forming the ratio differ in the last bit at 37800 Hz, so replacing the
    // multiplication with a division would change results.
    EXPECT_NE(at37800.rateScale, 37800.0 / 44100.0);
    EXPECT_EQ(at37800.stageCoef, 0.9 / 0.8571428571428572);

    const BlockCoefficients at88200 = makeBlockCoefficients(defaultSetting(), 88200.0f);
    EXPECT_EQ(at88200.rateScale, 2.0);
    EXPECT_EQ(at88200.stageCoef, 0.45);
    EXPECT_EQ(at88200.speedScale, 328.0000042915344);
    // Doubling the rate doubles the high exponent, 0.8^2 = 0.64, but adds only one to the low
    // exponent: 0.4^4 = 0.0256 becomes 0.4^5 = 0.01024.
    EXPECT_NEAR(at88200.highCoef, 0.64, 1e-7);
    EXPECT_NEAR(at88200.lowCoef, 0.01024, 1e-8);
}

struct CompresCase {
    float compres;
    int32_t stages;
    double threshold; // NaN: not checked
};

// The counts fit 20 * compres^3 cut to a whole number: 0.6 gives 4.32, so 4, and 0.99 gives 19.4,
// so 19. The pair 0.3684 and 0.3685 straddles the first step, at about 0.99997 and 1.0008.
const CompresCase kCompresCases[] = {
    {0.0f, 0, 1.0},
    {0.3684f, 0, std::nan("")},
    {0.3685f, 1, std::nan("")},
    {0.6f, 4, 0.7083999768257137},
    {0.99f, 19, std::nan("")},
    {1.0f, 20, 0.18999999999999995},
};

TEST(BlockSetup, CompresSetsStageCountAndThreshold) {
    for (const CompresCase& c : kCompresCases) {
        SCOPED_TRACE(c.compres);
        const BlockCoefficients k =
            makeBlockCoefficients(withParameter(defaultSetting(), kCompres, c.compres), 44100.f);
        EXPECT_EQ(k.stageCount, c.stages);
        // NaN never equals itself, so an unchecked row has to be skipped rather than compared.
        if (!std::isnan(c.threshold)) {
            EXPECT_EQ(k.threshold, c.threshold);
        }
    }
}

// Coefficients of exactly 0 and 1 put the pole bounds at their ends, 3 + 32 * 0 and 3 + 32 * 1,
// with no rounding, hence the exact comparisons.
TEST(BlockSetup, SpeakerCornersGiveBoundsOf3To35) {
    const ParameterValues p = defaultSetting();
    const BlockCoefficients open = makeBlockCoefficients(
        withParameter(withParameter(p, kHSpeakr, 1.0f), kLSpeakr, 1.0f), 44100.0f);
    EXPECT_EQ(open.highCoef, 1.0);
    EXPECT_EQ(open.highPoles, 35.0);
    EXPECT_EQ(open.lowCoef, 1.0);
    EXPECT_EQ(open.lowPoles, 35.0);
    const BlockCoefficients shut = makeBlockCoefficients(
        withParameter(withParameter(p, kHSpeakr, 0.0f), kLSpeakr, 0.0f), 44100.0f);
    EXPECT_EQ(shut.highCoef, 0.0);
    EXPECT_EQ(shut.highPoles, 3.0);
    EXPECT_EQ(shut.lowCoef, 0.0);
    EXPECT_EQ(shut.lowPoles, 3.0);
}

// Out-of-range values are limited to 0..1 (NaN reads as 0) before anything is derived, for every
// parameter; the stored value itself is not touched.
TEST(BlockSetup, ParametersOutsideTheRangeActAsTheNearestBound) {
    struct Case {
        float sent, actsAs;
    };
    // Besides gross values, this holds the nearest misses: -1e-45f is the smallest step below zero
    // and 1.0000001f the next float above one.
    const Case cases[] = {{kNaN, 0.0f},  {-kNaN, 0.0f},   {-0.5f, 0.0f},
                          {-kInf, 0.0f}, {-1e-45f, 0.0f}, {1.5f, 1.0f},
                          {kInf, 1.0f},  {3e38f, 1.0f},   {1.0000001f, 1.0f}};
    for (int index = 0; index < kParameterCount; ++index) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "parameter " << index << " value " << c.sent);
            const ParameterValues p = defaultSetting();
            expectSameCoefficients(
                makeBlockCoefficients(withParameter(p, index, c.sent), 44100.f),
                makeBlockCoefficients(withParameter(p, index, c.actsAs), 44100.f));
        }
    }
    // Several wild values at once, at half the reference rate. Compres 50 must act as 1.0 and give
    // 20 stages, and the infinite speaker value must not reach the pole bounds.
    const BlockCoefficients hot = makeBlockCoefficients(
        withParameter(
            withParameter(withParameter(defaultSetting(), kCompres, 50.0f), kHSpeakr, kInf),
            kLSpeakr, 1e30f),
        22050.0f);
    EXPECT_EQ(hot.stageCount, 20);
    EXPECT_LE(hot.highPoles, 35.0);
    EXPECT_LE(hot.lowPoles, 35.0);
}

// -0.0 lies within the range (a restored chunk keeps it): the limit lets it through as it is,
// on every platform, so the set-up is the plain formula's to the sign of every zero.
TEST(BlockSetup, NegativeZeroIsWithinTheRange) {
    for (int index = 0; index < kParameterCount; ++index) {
        SCOPED_TRACE(index);
        const ParameterValues p = withParameter(defaultSetting(), index, -0.0f);
        const BlockCoefficients k = makeBlockCoefficients(p, 44100.0f);
        const reference::Coefficients plain = reference::setUp(p, 44100.0f);
        EXPECT_EQ(k.stageCount, plain.stageCount);
        EXPECT_EQ(bitsOf(k.threshold), bitsOf(plain.threshold));
        EXPECT_EQ(bitsOf(k.speedScale), bitsOf(plain.speedScale));
        EXPECT_EQ(bitsOf(k.highCoef), bitsOf(plain.highCoef));
        EXPECT_EQ(bitsOf(k.highPoles), bitsOf(plain.highPoles));
        EXPECT_EQ(bitsOf(k.lowCoef), bitsOf(plain.lowCoef));
        EXPECT_EQ(bitsOf(k.lowPoles), bitsOf(plain.lowPoles));
        EXPECT_EQ(bitsOf(k.outputGain), bitsOf(plain.outputGain));
        // A byte comparison also catches a zero whose sign differs, which comparing the gains as
        // numbers would miss.
        EXPECT_EQ(std::memcmp(k.bandGain, plain.band, sizeof plain.band), 0);
    }
    EXPECT_EQ(bitsOf(limitParameter(-0.0f)), bitsOf(-0.0));
}

TEST(BlockSetup, UnusableSampleRateIsTakenAs44100) {
    const BlockCoefficients reference = makeBlockCoefficients(defaultSetting(), 44100.0f);
    // Holds both zeros, the negative value closest to zero, NaN and both infinities, so a check
    // for rate <= 0 alone would not pass.
    const float rates[] = {0.0f, -0.0f, -44100.0f, -1e-45f, kNaN, kInf, -kInf};
    for (const float rate : rates) {
        SCOPED_TRACE(rate);
        expectSameCoefficients(makeBlockCoefficients(defaultSetting(), rate), reference);
    }
}

// Above 24806.25 Hz the section-0 coefficient is 0.9 / rateScale exactly; below it, the limit
// of 1.6 keeps the sections damped.
TEST(BlockSetup, StageCoefficientIsLimitedOnlyAtLowRates) {
    // The first rate is the boundary itself: 24806.25 / 44100 = 0.5625, and 0.9 / 0.5625 = 1.6, so
    // limit and formula meet there.
    const float unlimited[] = {24806.25f, 24810.0f, 32000.0f,  37800.0f, 44100.0f,
                               48000.0f,  96000.0f, 192000.0f, 1e7f};
    for (const float rate : unlimited) {
        const BlockCoefficients k = makeBlockCoefficients(defaultSetting(), rate);
        EXPECT_EQ(k.stageCoef, 0.9 / k.rateScale) << rate;
    }
    // At 24800 Hz the formula gives about 1.6004, only just over the limit. A rate as tiny as
    // 1e-30 is still positive and finite, so it is limited here rather than replaced by 44100.
    const float limited[] = {24800.0f, 24530.0f, 22050.0f, 16000.0f,
                             11025.0f, 8000.0f,  1.0f,     1e-30f};
    for (const float rate : limited) {
        const BlockCoefficients k = makeBlockCoefficients(defaultSetting(), rate);
        EXPECT_EQ(k.stageCoef, 1.6) << rate;
    }
}

// One instance's cached powers follow every change of the speaker settings and the rate,
// back and forth, and give what a fresh set-up gives.
TEST(BlockSetup, CachedPowersFollowEveryChangeOfTheirInputs) {
    // Must live outside the loop: a cache made anew for each step could never be stale, and the
    // test would prove nothing.
    SetupPowers powers{};
    // Steps two to four change one input at a time: rate, then hSpeakr, then lSpeakr. The fifth
    // repeats the fourth to exercise unchanged inputs, and the sixth returns to the first. The
    // last has an unusable rate, which must give the 44100 Hz powers after a step at 8000 Hz.
    const struct {
        float hSpeakr, lSpeakr, rate;
    } steps[] = {{0.8f, 0.4f, 44100.0f},  {0.8f, 0.4f, 48000.0f},  {0.3f, 0.4f, 48000.0f},
                 {0.3f, 0.9f, 48000.0f},  {0.3f, 0.9f, 48000.0f},  {0.8f, 0.4f, 44100.0f},
                 {-0.0f, 0.0f, 88200.0f}, {1.0f, 1e-30f, 8000.0f}, {0.8f, 0.4f, 0.0f}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.hSpeakr << " " << step.lSpeakr << " " << step.rate);
        ParameterValues p = withParameter(defaultSetting(), kHSpeakr, step.hSpeakr);
        p[kLSpeakr] = step.lSpeakr;
        expectSameCoefficients(makeBlockCoefficients(p, step.rate, powers),
                               makeBlockCoefficients(p, step.rate));
    }
}

} // namespace
} // namespace larkvane
