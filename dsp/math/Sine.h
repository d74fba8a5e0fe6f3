#pragma once

// sin(x), correctly rounded to nearest, for |x| <= 1.58203125 (beyond pi/2 by a little; the
// saturator's clamp keeps its argument within +-pi/2). Outside that range, NaN.

#include "Rounding.h"
#include "SineTable.h"
#include "Triple.h"

#include <cstdint>
#include <limits>

namespace larkvane::math {

// Below it sin(x) rounds to x: x - sin(x) < |x|^3/6 < 2^-54.5 |x|, under half the spacing of the
// doubles next to x even when x is a power of two.
constexpr double kSineTiny = 0x1p-26;
constexpr double kSineLargest = 0x1.95p+0; // 1.58203125, within the reach of the last row

// x = k/64 + r with |r| <= 1/128: k is 64 x rounded half up, from the exact 128 x. r = x - k/64
// is exact: for k >= 1, x >= (2k - 1)/128 >= (k/64)/2 (Sterbenz). ax in [2^-26, kSineLargest].
inline int sineRow(double ax) {
    return (static_cast<int>(ax * 128.0) + 1) >> 1;
}

// The fast phase's bound on |hi + lo - sin(ax)| relative to hi, proved below.
constexpr double kSineFastError = 0x1p-65;

// Coefficients of the fast phase's tails: the doubles nearest -1/6, 1/120, -1/5040, 1/24,
// -1/720, 1/40320.
constexpr double kS3 = -0x1.5555555555555p-3;
constexpr double kS5 = 0x1.1111111111111p-7;
constexpr double kS7 = -0x1.a01a01a01a01ap-13;
constexpr double kC4 = 0x1.5555555555555p-5;
constexpr double kC6 = -0x1.6c16c16c16c17p-10;
constexpr double kC8 = 0x1.a01a01a01a01ap-16;

// Fast phase: sin(ax) ~ hi + lo for ax in [2^-26, kSineLargest], with S = sin(k/64) and
// C = cos(k/64) from the table (sh + sl, ch + cl, each within 2^-106 of the true value):
//   sin(ax) = S + C r + S (cos r - 1) + C (sin r - r).
// C r = p + e exactly (twoProduct(ch, r)) plus cl r. cos r - 1 = m + ml: m = -r2/2 with
// r2 + r2l = r^2 exactly, ml = -r2l/2 + r2^2 (1/24 - r2/720 + r2^2/40320). S m = q + f exactly.
// sin r - r ~ ps = r r2 (-1/6 + r2/120 - r2^2/5040). hi + lo = sh + p + q + the small rest.
//
// Error bound, absolute, |r| <= 2^-7, |S|, |C| <= 1 (u = 2^-53 the unit roundoff):
// - table: 2^-106 (1 + |r|) < 2^-105.9.
// - cos r - 1: the series stops before r^10/10! < 2^-91.7; ml's tail is below r^4/24 < 2^-32.5
//   and carries < 5u relative error (r2 for r^2, three roundings, the coefficients), < 2^-82.2;
//   rounding ml itself < u 2^-32.5 = 2^-85.5; times |S| <= 1.
// - products: sh ml rounds by < 2^-85.5, the dropped sl ml is < 2^-85.5, sl m, cl r round by
//   < 2^-113.
// - sin r - r: the series stops before r^9/9! < 2^-81.4; |ps| < r^3/6 < 2^-23.5 carries < 4.1u
//   relative error (r2, r r2, the sum, the product; the coefficients' own rounding is < u/4),
//   < 2^-74.4; ch ps rounds by < u 2^-23.5 = 2^-76.5; the dropped cl ps is < 2^-76.5.
// - sums: the terms below 2^-50 add with errors < 2^-102; adding ch ps last rounds by
//   < u 2^-23.4 = 2^-76.4; twoSum and fastTwoSum are exact.
// Total < 2^-74.4 + 3 * 2^-76.4 + 2^-81.4 + 2^-82.2 + 3 * 2^-85.5 + 2^-100 < 2^-73.1. For k >= 1
// sin(ax) >= sin(2^-7) > 2^-7.0001, so the relative error is < 2^-66.09. For k = 0 (ax < 2^-7)
// S = 0 and C = 1: only the sin r - r terms remain and ps errs by < 4.1u r^3/6 < 2^-67.4 ax,
// its truncation by < 2^-74.4 ax, the final addition of ps to zeros is exact. As hi >= sin(ax)
// (1 - 2^-52), |hi + lo - sin(ax)| < 2^-66 hi = kSineFastError hi / 2: the test below may rely
// on kSineFastError with a factor of two to spare.
struct SineFast {
    double hi;
    double lo;
};

inline SineFast sineFastPhase(double ax) {
    const int k = sineRow(ax);
    const SineCosine& t = kSineCosine[k];
    const double r = ax - static_cast<double>(k) * 0.015625;
    const Pair2 cr = twoProduct(t.cosHi, r);
    const Pair2 rr = twoProduct(r, r);
    const double r2 = rr.hi;
    const double tail = (r2 * r2) * (kC4 + r2 * (kC6 + r2 * kC8));
    const double m = -0.5 * r2;
    const double ml = -0.5 * rr.lo + tail;
    const Pair2 q = twoProduct(t.sinHi, m);
    const double ps = (r * r2) * (kS3 + r2 * (kS5 + r2 * kS7));
    const Pair2 a = twoSum(t.sinHi, cr.hi);
    const Pair2 b = twoSum(a.hi, q.hi);
    const double small =
        ((((t.sinMid * m + t.sinHi * ml) + q.lo) + t.cosMid * r) + cr.lo) + t.sinMid;
    const double lo = ((small + a.lo) + b.lo) + t.cosHi * ps;
    const Pair2 y = fastTwoSum(b.hi, lo);
    return {y.hi, y.lo};
}

// True when every value within kSineFastError hi of hi + lo rounds to hi: the interval lies
// strictly inside (hi - half the gap below, hi + half the gap above). Each side is one rounded
// addition, and rounding is monotonic, so fl(a + b) < g with g a double implies a + b < g.
inline bool sineFastPhaseRounds(SineFast y) {
    const double err = kSineFastError * y.hi;
    const double halfUp = (doubleOf(bitsOf(y.hi) + 1) - y.hi) * 0.5;
    const double halfDown = (y.hi - doubleOf(bitsOf(y.hi) - 1)) * 0.5;
    return y.lo + err < halfUp && err - y.lo < halfDown;
}

// The second phase's bounds on its error, proved in Sine.cpp: relative to the result from the
// second row on, relative to sin(ax) - ax in the first, where ax is exact and so the error is
// far below an ulp of the result.
constexpr double kSineSecondError = 0x1p-98;
constexpr double kSineSecondErrorSmall = 0x1p-86;

// The second phase, for ax in [2^-26, kSineLargest]: the fast phase's reduction in
// double-double. Undecided only within about 2^-45 of the spacing from a midpoint, where no
// float's sine lies (tests/math/HardSineArguments.h).
Rounded sineSecondPhase(double ax);

// The accurate phase, for ax in [2^-26, kSineLargest]: the same reduction in triple-double.
double sineAccuratePhase(double ax);

// What the fast phase leaves: the second phase, and the accurate one where that is undecided.
double sineSlowPhases(double ax);

// Which step gives sin(x), for the tests that count how often each is reached.
enum class SinePhase { Tiny, Fast, Second, Accurate, OutOfRange };
SinePhase sinePhaseOf(double x);

inline double withSignOf(double magnitude, double x) {
    return doubleOf(bitsOf(magnitude) | (bitsOf(x) & 0x8000000000000000u));
}

// The last argument of one channel that the fast phase could not decide, with its sine: a
// constant or slowly varying input that is hard to round (a DC offset, a held value) costs the
// slow phases once, not on every sample. All zero: nothing remembered (+0 never gets here).
struct SineMemo {
    uint64_t argumentBits;
    double value;
};

// sin(x) from the slow phases, or from the memo when x is the argument it holds; ax = |x| lies
// in [kSineTiny, kSineLargest].
inline double sinRemembered(double x, double ax, SineMemo& memo) {
    if (bitsOf(x) == memo.argumentBits) {
        return memo.value;
    }
    const double y = withSignOf(sineSlowPhases(ax), x);
    memo = {bitsOf(x), y};
    return y;
}

// sin(x) without the fast phase: for an x it left undecided, or one outside the range.
inline double sinOfUndecided(double x, SineMemo& memo) {
    const double ax = doubleOf(bitsOf(x) & 0x7fffffffffffffffu);
    if (ax < kSineTiny) {
        return x;
    }
    if (!(ax <= kSineLargest)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return sinRemembered(x, ax, memo);
}

inline double correctlyRoundedSin(double x, SineMemo& memo) {
    const double ax = doubleOf(bitsOf(x) & 0x7fffffffffffffffu);
    if (ax >= kSineTiny && ax <= kSineLargest) {
        const SineFast y = sineFastPhase(ax);
        if (sineFastPhaseRounds(y)) {
            return withSignOf(y.hi, x);
        }
        // The range is known here: no second look at it on the hard-to-round path.
        return sinRemembered(x, ax, memo);
    }
    return sinOfUndecided(x, memo);
}

// For set-up, tests and one-off calls: the audio path passes its channel's memo.
inline double correctlyRoundedSin(double x) {
    SineMemo none{};
    return correctlyRoundedSin(x, none);
}

} // namespace larkvane::math
