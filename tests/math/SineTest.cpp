// Our sin against MPFR: every result must be the correctly rounded one, bit for bit.
#include "MpfrOracle.h"

#include "dsp/math/Sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <random>

namespace larkvane::math {
namespace {

using test::Mpfr;
using test::sameBits;

constexpr double kHalfPi = 1.5707963267948966; // the saturator's clamp bound

std::string hexOf(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

void expectCorrect(double x, Mpfr& mpfr) {
    const double want = mpfr.sin(x);
    const double got = correctlyRoundedSin(x);
    EXPECT_TRUE(sameBits(got, want))
        << "sin(" << hexOf(x) << ") = " << hexOf(got) << ", want " << hexOf(want);
}

double next(double x, int steps) {
    uint64_t b = bitsOf(x);
    b += static_cast<uint64_t>(static_cast<int64_t>(steps));
    return doubleOf(b);
}

TEST(Sine, EdgeCasesAreCorrectlyRounded) {
    Mpfr mpfr;
    std::vector<double> cases = {0.0,       0x1p-1074, 0x1p-1060, 0x1.fffffffffffffp-1023,
                                 0x1p-1022, 1e-300,    1e-20,     0x1p-30,
                                 1e-8};
    for (int steps = -3; steps <= 3; ++steps) {
        cases.push_back(next(kHalfPi, steps));
        cases.push_back(next(kSineTiny, steps)); // where the shortcut sin(x) = x ends
        cases.push_back(next(0x1p-7, steps));    // the end of the table's first row
    }
    // Every row's centre and both ends, and their neighbours.
    for (int k = 0; k < kSineTableSize; ++k) {
        for (double at : {k / 64.0 - 1 / 128.0, k / 64.0, k / 64.0 + 1 / 128.0}) {
            if (at > 0.0 && at <= kSineLargest) {
                for (int steps = -1; steps <= 1; ++steps) {
                    cases.push_back(std::fmin(next(at, steps), kSineLargest));
                }
            }
        }
    }
    for (double x : cases) {
        expectCorrect(x, mpfr);
        expectCorrect(-x, mpfr);
    }
    // The sign of zero is kept; the saturator's bounds give +-1 exactly.
    EXPECT_TRUE(sameBits(correctlyRoundedSin(-0.0), -0.0));
    EXPECT_EQ(correctlyRoundedSin(kHalfPi), 1.0);
    EXPECT_EQ(correctlyRoundedSin(-kHalfPi), -1.0);
}

TEST(Sine, OutsideItsRangeGivesNaN) {
    for (double x :
         {double{NAN}, double{INFINITY}, -double{INFINITY}, next(kSineLargest, 1), 2.0, -1e300}) {
        EXPECT_TRUE(std::isnan(correctlyRoundedSin(x))) << hexOf(x);
    }
}

// Uniform over the clamp's range, and uniform in magnitude down to 2^-40, so that every binade
// the saturator sees is covered.
uint64_t checkRandom(uint64_t first, uint64_t end, Mpfr& mpfr, bool accurateOnly) {
    std::mt19937_64 random(first * 0x9e3779b97f4a7c15u + (accurateOnly ? 1 : 0));
    std::uniform_real_distribution<double> uniform(-kHalfPi, kHalfPi);
    std::uniform_real_distribution<double> exponent(-40.0, 0.65);
    uint64_t failures = 0;
    for (uint64_t i = first; i < end; ++i) {
        double x = uniform(random);
        if (i % 2 == 1) {
            x = std::copysign(std::exp2(exponent(random)), x);
        }
        const double ax = std::fabs(x);
        const double got = accurateOnly
                               ? ax < kSineTiny ? x : std::copysign(sineAccuratePhase(ax), x)
                               : correctlyRoundedSin(x);
        const double want = mpfr.sin(x);
        if (!sameBits(got, want)) {
            if (failures < 10) {
                ADD_FAILURE() << "sin(" << hexOf(x) << ") = " << hexOf(got) << ", want "
                              << hexOf(want);
            }
            ++failures;
        }
    }
    return failures;
}

TEST(Sine, TenMillionRandomArgumentsAreCorrectlyRounded) {
    const uint64_t count = test::scaled(10'000'000);
    EXPECT_EQ(test::sweep(count, [](uint64_t a, uint64_t b,
                                    Mpfr& m) { return checkRandom(a, b, m, false); }),
              0u)
        << "of " << count;
}

// The accurate phase alone, on arguments the rounding test would mostly pass to the fast one.
TEST(Sine, AccuratePhaseIsCorrectlyRoundedOnItsOwn) {
    EXPECT_EQ(
        test::sweep(test::scaled(300'000),
                    [](uint64_t a, uint64_t b, Mpfr& m) { return checkRandom(a, b, m, true); }),
        0u);
}

// The arguments among many whose sine lies nearest a midpoint between two doubles: the fast
// phase must hand each of them on, and the accurate phase must round them right.
TEST(Sine, ArgumentsNearestToMidpointsAreCorrectlyRounded) {
    struct Near {
        double x;
        double distance; // from the midpoint, relative to the spacing of the doubles
    };
    const uint64_t count = test::scaled(2'000'000);
    std::vector<Near> nearest;
    std::mutex lock;
    test::sweep(count, [&](uint64_t first, uint64_t end, Mpfr&) -> uint64_t {
        mpfr_t s, m;
        mpfr_inits2(200, s, m, static_cast<mpfr_ptr>(nullptr));
        std::mt19937_64 random(first + 12345);
        std::uniform_real_distribution<double> uniform(kSineTiny, kHalfPi);
        std::vector<Near> found;
        for (uint64_t i = first; i < end; ++i) {
            const double x = uniform(random);
            mpfr_set_d(s, x, MPFR_RNDN);
            mpfr_sin(s, s, MPFR_RNDN);
            const double below = mpfr_get_d(s, MPFR_RNDD);
            const double gap = next(below, 1) - below;
            mpfr_sub_d(m, s, below, MPFR_RNDN);
            mpfr_div_d(m, m, gap, MPFR_RNDN);
            mpfr_sub_d(m, m, 0.5, MPFR_RNDN);
            const double d = std::fabs(mpfr_get_d(m, MPFR_RNDN));
            if (d < 1e-4) {
                found.push_back({x, d});
            }
        }
        mpfr_clears(s, m, static_cast<mpfr_ptr>(nullptr));
        std::lock_guard<std::mutex> g(lock);
        nearest.insert(nearest.end(), found.begin(), found.end());
        return 0;
    });
    ASSERT_GT(nearest.size(), count / 20000); // about one in 5000 lies that near
    Mpfr mpfr;
    double closest = 1.0;
    for (const Near& n : nearest) {
        closest = std::fmin(closest, n.distance);
        const SineFast fast = sineFastPhase(n.x);
        if (n.distance < 0x1p-15) { // below the fast bound, less its own error
            EXPECT_FALSE(sineFastPhaseRounds(fast)) << hexOf(n.x);
        }
        expectCorrect(n.x, mpfr);
        expectCorrect(-n.x, mpfr);
    }
    std::printf("%zu arguments within 1e-4 of a midpoint; the closest %.3g of the spacing\n",
                nearest.size(), closest);
}

} // namespace
} // namespace larkvane::math
