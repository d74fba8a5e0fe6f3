// Each phase of our sin is reached by the arguments meant for it, and rounds them correctly.
#include "HardSineArguments.h"
#include "MpfrOracle.h"

#include "dsp/math/Sine.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>

namespace larkvane::math {
namespace {

using test::HardSineArgument;
using test::Mpfr;
using test::sameBits;

constexpr double kHalfPi = 1.5707963267948966;

std::string hexOf(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

// How many arguments each phase decided.
struct PhaseCount {
    std::array<std::atomic<uint64_t>, 5> n{};
    void add(SinePhase p) { ++n[static_cast<size_t>(p)]; }
    uint64_t operator[](SinePhase p) const { return n[static_cast<size_t>(p)]; }
};

// The hardest arguments the searches found: today's fast phase hands every one on, the second
// phase decides every one, and its result is MPFR's and the accurate phase's.
TEST(SinePhases, HardestArgumentsAreDecidedByTheSecondPhase) {
    Mpfr mpfr;
    struct List {
        const char* name;
        const HardSineArgument* first;
        size_t size;
    };
    const List lists[] = {
        {"floats", test::kHardSineFloats, std::size(test::kHardSineFloats)},
        {"small doubles", test::kHardSineSmallDoubles, std::size(test::kHardSineSmallDoubles)}};
    for (const List& list : lists) {
        ASSERT_GE(list.size, 20u) << list.name;
        PhaseCount count;
        for (size_t i = 0; i < list.size; ++i) {
            for (double x : {list.first[i].x, -list.first[i].x}) {
                const SinePhase phase = sinePhaseOf(x);
                count.add(phase);
                const double want = mpfr.sin(x);
                EXPECT_TRUE(sameBits(correctlyRoundedSin(x), want)) << hexOf(x);
                EXPECT_TRUE(sameBits(withSignOf(sineAccuratePhase(std::fabs(x)), x), want))
                    << hexOf(x);
            }
        }
        EXPECT_EQ(count[SinePhase::Second], 2 * list.size) << list.name;
    }
}

// Random arguments over the saturator's range, uniform and uniform in magnitude down to 2^-30:
// the fast phase takes nearly all, the second about one in 3000, none are left for the accurate
// phase; every argument the fast phase hands on is checked against MPFR, and so is the second
// phase on its own wherever it decides.
TEST(SinePhases, RandomArgumentsReachTheirPhasesAndAreCorrectlyRounded) {
    const uint64_t count = test::scaled(20'000'000);
    PhaseCount phases;
    std::atomic<uint64_t> secondAlone{0};
    const uint64_t failures = test::sweep(count, [&](uint64_t first, uint64_t end, Mpfr& mpfr) {
        std::mt19937_64 random(first * 0x2545f4914f6cdd1du + 3);
        std::uniform_real_distribution<double> uniform(-kHalfPi, kHalfPi);
        std::uniform_real_distribution<double> exponent(-30.0, 0.65);
        uint64_t bad = 0;
        for (uint64_t i = first; i < end; ++i) {
            double x = uniform(random);
            if (i % 2 == 1) {
                x = std::copysign(std::exp2(exponent(random)), x);
            }
            const SinePhase phase = sinePhaseOf(x);
            phases.add(phase);
            bool right = true;
            if (phase == SinePhase::Second || phase == SinePhase::Accurate) {
                right = sameBits(correctlyRoundedSin(x), mpfr.sin(x));
            }
            // The second phase alone, on a sample of what the fast phase decides.
            if (i % 64 == 0 && phase == SinePhase::Fast) {
                const Rounded second = sineSecondPhase(std::fabs(x));
                if (second.decided) {
                    ++secondAlone;
                    right = right && sameBits(withSignOf(second.nearest, x), mpfr.sin(x));
                }
            }
            if (!right) {
                if (bad < 10) {
                    ADD_FAILURE() << "sin(" << hexOf(x) << ")";
                }
                ++bad;
            }
        }
        return bad;
    });
    EXPECT_EQ(failures, 0u);
    EXPECT_GT(phases[SinePhase::Fast] + phases[SinePhase::Tiny], count - count / 500);
    EXPECT_GT(phases[SinePhase::Second], count / 10000);
    EXPECT_EQ(phases[SinePhase::Accurate], 0u);
    EXPECT_GT(secondAlone, count / 200);
    EXPECT_GT(phases[SinePhase::Tiny], 0u); // magnitudes below 2^-26
    std::printf("of %llu: %llu fast, %llu second, %llu accurate, %llu below 2^-26\n",
                static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(phases[SinePhase::Fast]),
                static_cast<unsigned long long>(phases[SinePhase::Second]),
                static_cast<unsigned long long>(phases[SinePhase::Accurate]),
                static_cast<unsigned long long>(phases[SinePhase::Tiny]));
}

// The memo answers for the one argument it holds, bit for bit (not -x, not a neighbour), and
// only the slow phases' arguments change it. A planted value shows that it is consulted.
TEST(SineMemo, AnswersOnlyForTheArgumentItHolds) {
    Mpfr mpfr;
    const double hard = test::kHardSineFloats[0].x;
    const double other = test::kHardSineSmallDoubles[0].x;
    SineMemo memo{};
    EXPECT_TRUE(sameBits(correctlyRoundedSin(hard, memo), mpfr.sin(hard)));
    EXPECT_EQ(memo.argumentBits, bitsOf(hard));
    EXPECT_TRUE(sameBits(correctlyRoundedSin(0.25, memo), mpfr.sin(0.25)));
    EXPECT_EQ(memo.argumentBits, bitsOf(hard)) << "a fast argument leaves it";

    memo.value = 42.0;
    EXPECT_EQ(correctlyRoundedSin(hard, memo), 42.0);
    for (double x : {-hard, doubleOf(bitsOf(hard) + 1), other, -other}) {
        const double want = mpfr.sin(x);
        EXPECT_TRUE(sameBits(correctlyRoundedSin(x, memo), want)) << hexOf(x);
        EXPECT_TRUE(sameBits(correctlyRoundedSin(x, memo), want)) << hexOf(x) << " remembered";
    }
    EXPECT_TRUE(std::isnan(correctlyRoundedSin(2.0, memo)));
    EXPECT_TRUE(sameBits(correctlyRoundedSin(-0.0, memo), -0.0));
}

} // namespace
} // namespace larkvane::math
