// The two-lane sin gives each lane the scalar function's bits, whichever phase decides.
#include "dsp/math/Sine.h"

#include <gtest/gtest.h>

#if defined(__SSE2__)
#include "dsp/math/SineTwoLanes.h"
#include "tests/support/BitView.h"

#include <cmath>
#include <random>

namespace larkvane::math {
namespace {

using larkvane::test::sameBytes;

// Sends a pair of arguments through the two-lane sin and holds each lane to the scalar result,
// byte for byte, so that -0.0 does not pass for 0.0. Both memos start zeroed in each call, so no
// answer can be left over from an earlier pair. The tests below feed it edge values and random
// pairs, then exercise the memos directly.
void expectBothLanes(double left, double right) {
    double out[2];
    SineMemo memoL{}, memoR{};
    // _mm_set_pd takes the upper lane first, so left lands in lane 0 and is stored to out[0].
    _mm_storeu_pd(out, correctlyRoundedSinTwoLanes(_mm_set_pd(right, left), memoL, memoR));
    EXPECT_TRUE(sameBytes(out[0], correctlyRoundedSin(left))) << left;
    EXPECT_TRUE(sameBytes(out[1], correctlyRoundedSin(right))) << right;
}

TEST(SineTwoLanes, EachLaneHasTheScalarBits) {
    constexpr double kHalfPi = 1.5707963267948966;
    const double edges[] = {0.0,    -0.0, 0x1p-1074, -0x1p-30, kSineTiny,
                            0x1p-7, 0.5,  -kHalfPi,  kHalfPi,  kSineLargest};
    // All 100 ordered pairs, so that lanes needing different treatment meet in one call.
    for (double a : edges) {
        for (double b : edges) {
            expectBothLanes(a, b);
        }
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(-kHalfPi, kHalfPi);
    std::uniform_real_distribution<double> exponent(-40.0, 0.65);
    int accurate = 0;
    for (int i = 0; i < 2'000'000; ++i) {
        double a = uniform(random);
        double b = i % 2 == 0 ? uniform(random) : std::copysign(std::exp2(exponent(random)), a);
        const double ax = std::fabs(a);
        // Counts left lanes that are past the tiny shortcut yet undecided by the fast phase;
        // without enough of them the loop would say little about the slow path.
        accurate += ax >= kSineTiny && !sineFastPhaseRounds(sineFastPhase(ax));
        expectBothLanes(a, b);
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(accurate, 100) << "lanes the fast phase could not decide";
}

// Each lane keeps its own memo: planted values come back only in their own lane.
TEST(SineTwoLanes, EachLaneHasItsOwnMemo) {
    const double a = 0x1.5939c4p-1; // both hard to round (tests/math/HardSineArguments.h)
    const double b = 0x1.bf131ep-3;
    SineMemo memoL{}, memoR{};
    double out[2];
    _mm_storeu_pd(out, correctlyRoundedSinTwoLanes(_mm_set_pd(b, a), memoL, memoR));
    EXPECT_TRUE(sameBytes(out[0], correctlyRoundedSin(a)));
    EXPECT_TRUE(sameBytes(out[1], correctlyRoundedSin(b)));
    EXPECT_EQ(memoL.argumentBits, bitsOf(a));
    EXPECT_EQ(memoR.argumentBits, bitsOf(b));
    memoL.value = 1.0;
    memoR.value = 2.0;
    // The arguments swap lanes, so neither memo matches: a shared or crossed memo would return the
    // planted 1.0 or 2.0. Afterwards memoL holds b and memoR holds a.
    _mm_storeu_pd(out, correctlyRoundedSinTwoLanes(_mm_set_pd(a, b), memoL, memoR));
    EXPECT_TRUE(sameBytes(out[0], correctlyRoundedSin(b))) << "the right lane's memo held b";
    EXPECT_TRUE(sameBytes(out[1], correctlyRoundedSin(a)));
    _mm_storeu_pd(out, correctlyRoundedSinTwoLanes(_mm_set_pd(a, b), memoL, memoR));
    EXPECT_TRUE(sameBytes(out[0], correctlyRoundedSin(b)));
    EXPECT_TRUE(sameBytes(out[1], correctlyRoundedSin(a)));
    // The left lane is asked for b again, which its memo now holds. sin(b) is about 0.217, so 1.0
    // can come only from the memo.
    memoL.value = 1.0;
    _mm_storeu_pd(out, correctlyRoundedSinTwoLanes(_mm_set_pd(a, b), memoL, memoR));
    EXPECT_EQ(out[0], 1.0) << "consulted";
}

} // namespace
} // namespace larkvane::math
#endif
