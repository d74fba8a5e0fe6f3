// Our pow against MPFR, for what the block set-up asks of it: every result must be the correctly
// rounded one, bit for bit.
#include "MpfrOracle.h"

#include "dsp/math/Power.h"
#include "dsp/math/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace larkvane::math {
namespace {

using test::floatFromBits;
using test::Mpfr;
using test::sameBits;

constexpr double kInverse44100 = 2.2675736961451248e-05; // as the set-up scales the rate
constexpr uint32_t kOneBits = 0x3f800000;                // the float 1.0; 0.0f is 0

constexpr float kStandardRates[] = {8000,  11025,  16000,  22050,  32000,  44100,  48000, 88200,
                                    96000, 176400, 192000, 352800, 384000, 705600, 768000};

std::string hexOf(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

struct Case {
    double x;
    double y;
    double want;
};

// Cases MPFR does not decide for us: signed zeros, NaN, and what lies outside the range.
TEST(Power, SpecialCasesFollowTheCLibrarysRules) {
    const double nan = NAN;
    const Case cases[] = {
        {0.0, 3.0, 0.0},      {-0.0, 3.0, -0.0},       {-0.0, 5.0, -0.0},
        {-0.0, 4.0, 0.0},     {-0.0, 2.5, 0.0},        {-0.0, 1e300, 0.0},
        {0.0, INFINITY, 0.0}, {0.5, INFINITY, 0.0},    {1.0, INFINITY, 1.0},
        {1.0, nan, 1.0},      {nan, 0.0, 1.0},         {0.3, 0.0, 1.0},
        {0.0, 0.0, 1.0},      {0.5, 1e300, 0.0},       {0x1.fffffffffffffp-1, 0x1p900, 0.0},
        {0.3, 1e-320, 1.0},   {0x1p-1074, 1e-300, 1.0}};
    for (const Case& c : cases) {
        EXPECT_TRUE(sameBits(correctlyRoundedPow(c.x, c.y), c.want))
            << "pow(" << hexOf(c.x) << ", " << hexOf(c.y)
            << ") = " << hexOf(correctlyRoundedPow(c.x, c.y));
    }
    for (const Case& c : std::vector<Case>{{nan, 2.0, 0},
                                           {0.5, nan, 0},
                                           {-0.5, 2.0, 0},
                                           {1.5, 2.0, 0},
                                           {0.5, -1.0, 0},
                                           {INFINITY, 1.0, 0}}) {
        EXPECT_TRUE(std::isnan(correctlyRoundedPow(c.x, c.y))) << hexOf(c.x) << " " << hexOf(c.y);
    }
}

// t^5 / 2^55 for odd t from 1553 to 1781 has 54 bits: a midpoint, as are t^4 for t near
// 2^13.4 and (t^2 / 2^22)^2.5.
std::vector<std::pair<double, double>> exactMidpoints() {
    std::vector<std::pair<double, double>> cases;
    for (int t = 1553; t < 1782; t += 2) {
        cases.push_back({t / 2048.0, 5.0});
        cases.push_back({(t * static_cast<double>(t)) / 0x1p22, 2.5});
    }
    for (int t = 10651; t < 11585; t += 2) {
        cases.push_back({t / 16384.0, 4.0});
    }
    return cases;
}

// Exact results, exact midpoints (ties to even) and results in or below the subnormals.
TEST(Power, ExactValuesMidpointsAndSubnormalsAreCorrectlyRounded) {
    Mpfr mpfr;
    std::vector<std::pair<double, double>> cases = {{0.25, 0.5},      {0x1.2p-1, 1.5},
                                                    {0.5, 2.0},       {0.75, 1.0},
                                                    {0.5, 1074.0},    {0.5, 1075.0},
                                                    {0.5, 1074.5},    {0.5, 1022.0},
                                                    {0.5, 1023.5},    {0x1p-537, 2.0},
                                                    {0x1p-538, 2.0},  {0x1p-100, 10.75},
                                                    {0.3, 620.0},     {0.3, 617.9},
                                                    {0.9, 7000.0},    {0.999, 745000.0},
                                                    {0x1.8p-1, 2581}, {0x1.fffffep-1, 3e9},
                                                    {1e-10, 32.0},    {0x1p-149, 7.25},
                                                    {0x1p-149, 7.2},  {0x1.fffffffffffffp-1, 1e16}};
    for (const auto& c : exactMidpoints()) {
        cases.push_back(c);
    }
    int midpoints = 0;
    for (const auto& [x, y] : cases) {
        const double want = mpfr.pow(x, y);
        const double got = correctlyRoundedPow(x, y);
        EXPECT_TRUE(sameBits(got, want)) << "pow(" << hexOf(x) << ", " << hexOf(y)
                                         << ") = " << hexOf(got) << ", want " << hexOf(want);
        midpoints += y == 5.0 || y == 2.5 || y == 4.0;
    }
    EXPECT_GT(midpoints, 500);
}

// The fast phase decides the set-up's powers; exact midpoints, which no error bound can
// decide, and results near or in the subnormals go on to the accurate phase. (MPFR checks the
// fast phase's results in the rate and random tests below, which it nearly all decides.)
TEST(Power, EachPhaseIsReachedByTheArgumentsMeantForIt) {
    Mpfr mpfr;
    for (const auto& [x, y] : exactMidpoints()) {
        const PowerWithPhase p = powerWithPhase(x, y);
        EXPECT_EQ(p.phase, PowerPhase::Accurate) << hexOf(x) << " " << hexOf(y);
        EXPECT_TRUE(sameBits(p.value, mpfr.pow(x, y))) << hexOf(x) << " " << hexOf(y);
    }
    for (const auto& [x, y] :
         std::vector<std::pair<double, double>>{{0.5, 1074.5}, {0x1p-149, 7.25}, {0.3, 620.0}}) {
        EXPECT_EQ(powerWithPhase(x, y).phase, PowerPhase::Accurate) << hexOf(x) << " " << y;
    }
    EXPECT_EQ(powerWithPhase(0.5, 0.0).phase, PowerPhase::Special);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    int fast = 0;
    constexpr int kCount = 200'000;
    for (int i = 0; i < kCount; ++i) {
        const double rateScale = static_cast<double>(kStandardRates[i % 15]) * kInverse44100;
        fast += powerWithPhase(value(random), rateScale + (i % 2) * 3.0).phase == PowerPhase::Fast;
    }
    // A few of the fourth powers at 44.1 kHz may be exact midpoints.
    EXPECT_GE(fast, kCount - 16) << "of " << kCount;
}

// Floats in 0..1 by their bit patterns, every stride-th one (all with stride 1).
uint64_t floatCount(uint64_t stride) {
    return (kOneBits + stride) / stride;
}
float floatAt(uint64_t i, uint64_t stride) {
    return floatFromBits(static_cast<uint32_t>(std::min<uint64_t>(i * stride, kOneBits)));
}

// The set-up's cube, square of p * 0.9 and fourth power, against pow(x, 3), pow(x, 2) and
// pow(x, 4). LARKVANE_MATH_EXHAUSTIVE=1 checks every float in 0..1.
TEST(Power, ShortcutsAreCorrectlyRoundedForFloatsInZeroToOne) {
    const uint64_t stride = test::exhaustive() ? 1 : 97 * test::kSweepDivisor;
    const uint64_t count = floatCount(stride);
    const uint64_t failures = test::sweep(count, [&](uint64_t first, uint64_t end, Mpfr& m) {
        uint64_t bad = 0;
        for (uint64_t i = first; i < end; ++i) {
            const float p = floatAt(i, stride);
            const double q = static_cast<double>(p) * 0.9;
            const bool cube = sameBits(cubeOfFloat(p), m.pow(p, 3.0));
            const bool sq = sameBits(square(q), m.pow(q, 2.0));
            const bool fourth = sameBits(fourthPowerOfFloat(p), m.pow(p, 4.0));
            if (!(cube && sq && fourth)) {
                if (bad < 10) {
                    ADD_FAILURE() << "p = " << hexOf(p) << (cube ? "" : " cube")
                                  << (sq ? "" : " square") << (fourth ? "" : " fourth");
                }
                ++bad;
            }
        }
        return bad;
    });
    EXPECT_EQ(failures, 0u) << "of " << count << " floats";
}

// The set-up's general powers: hSpeakr^(rate/44100) and lSpeakr^(rate/44100 + 3), for random
// floats in 0..1, half uniform in value and half uniform in bit pattern (reaching the tiny
// values and the subnormal results): 500000 per rate and exponent, 10^6 per rate;
// LARKVANE_MATH_SCALE=N runs N times as many.
TEST(Power, RateExponentsAreCorrectlyRoundedAtEveryStandardRate) {
    const uint64_t perRate = test::scaled(500'000);
    for (float rate : kStandardRates) {
        const double rateScale = static_cast<double>(rate) * kInverse44100;
        for (double y : {rateScale, rateScale + 3.0}) {
            const uint64_t failures =
                test::sweep(perRate, [&](uint64_t first, uint64_t end, Mpfr& m) {
                    std::mt19937 random(static_cast<uint32_t>(first) ^ static_cast<uint32_t>(rate) ^
                                        (y > 3.0 ? 1u : 0u));
                    std::uniform_real_distribution<float> value(0.0f, 1.0f);
                    std::uniform_int_distribution<uint32_t> pattern(0, kOneBits);
                    uint64_t bad = 0;
                    for (uint64_t i = first; i < end; ++i) {
                        const float p = i % 2 == 0 ? value(random) : floatFromBits(pattern(random));
                        const double want = m.pow(p, y);
                        const double got = correctlyRoundedPow(p, y);
                        if (!sameBits(got, want)) {
                            if (bad < 5) {
                                ADD_FAILURE() << "pow(" << hexOf(p) << ", " << hexOf(y)
                                              << ") = " << hexOf(got) << ", want " << hexOf(want);
                            }
                            ++bad;
                        }
                    }
                    return bad;
                });
            EXPECT_EQ(failures, 0u) << "rate " << rate << ", exponent " << hexOf(y);
        }
    }
}

// Doubles in 0..1, not only floats, against exponents of every size the rate allows.
TEST(Power, RandomDoublesAndExponentsAreCorrectlyRounded) {
    const uint64_t failures =
        test::sweep(test::scaled(300'000), [](uint64_t first, uint64_t end, Mpfr& m) {
            std::mt19937_64 random(first + 99);
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            std::uniform_real_distribution<double> exponent(-60.0, 14.0);
            uint64_t bad = 0;
            for (uint64_t i = first; i < end; ++i) {
                const double x = i % 3 == 0 ? std::exp2(-1074.0 * unit(random)) : unit(random);
                const double y = std::exp2(exponent(random));
                if (!sameBits(correctlyRoundedPow(x, y), m.pow(x, y))) {
                    if (bad < 5) {
                        ADD_FAILURE() << "pow(" << hexOf(x) << ", " << hexOf(y) << ")";
                    }
                    ++bad;
                }
            }
            return bad;
        });
    EXPECT_EQ(failures, 0u);
}

} // namespace
} // namespace larkvane::math
