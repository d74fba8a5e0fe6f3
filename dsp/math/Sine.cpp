#include "Sine.h"

namespace larkvane::math {

// The second phase, in double-double, for ax in [2^-26, kSineLargest], with the same reduction
// and table as the fast phase (S + C r + S (cos r - 1) + C (sin r - r), |r| <= 2^-7) and the
// third table word of S. u = 2^-53; the pair operations' bounds are in Triple.h.
//
// sin r - r = r^3 q, q = -1/6 + r^2 (1/120 + r^2 t7), t7 = -1/5040 + r^2 (1/9! - r^2/11!):
// - t7 in doubles from fl(r^2) and the coefficients' first words: |r^2 t7| < 2^-26.3 with
//   < 8u relative error from t7 and 2u from its product with r^2 in a double, < 2^-76; the
//   pair sum after it adds < 2^-106.
// - r^2 (1/120 + r^2 t7) then errs by < 2^-14 * 2^-76 = 2^-90, and q, of magnitude
//   > 2^-2.59, by < 2^-89.98: < 2^-87.39 relative. r^3 and r^3 q, pair products, add
//   3u^2 + 9u^2 < 2^-102.4; the series stops before r^13/13!, < 2^-99.8 of r^3 q.
// - So ps = r^3 q is within 2^-87.38 |ps| of sin r - r.
// cos r - 1 = -r^2/2 + r^4 c4, c4 = 1/24 + r^2 t6, t6 = -1/720 + r^2 (1/8! - r^2/10!):
// - -r^2/2 is exact, r^2 t6 in doubles errs by < 10u * 2^-23.49 = 2^-73.2, times r^4 < 2^-28:
//   < 2^-101.2; the pair operations add < 2^-119, the series' end r^12/12! < 2^-112.8.
//
// For k = 0, S = 0 and C = 1 exactly: every other term below is exactly zero, the sums are
// exact, and y = r + ps: |y - sin(ax)| < 2^-87.38 |ps| < kSineSecondErrorSmall |ps.hi|.
// For k >= 1, sin(ax) > 2^-7.01 and S < 2 sin(ax); relative to sin(ax):
// - S (cos r - 1): < 2 * 2^-101.2 from cos r - 1 above; the pair product and the dropped sl
//   (cos r - 1) < 2^-117 absolute.
// - C (sin r - r): |C ps| < |r|^3/6 < 2^-16.57 sin(ax), so < 2^-87.38 * 2^-16.57 = 2^-103.95.
// - C r: ch r is exact; cm r rounds by < 2^-113, the dropped cl (r + ps) is < 2^-112.9.
// - the low words: seven additions of terms whose magnitudes add to < 5.1u sin(ax) (a.lo and
//   b.lo < 1.01u sin(ax), as S + C r < sin(ax) (1 + 2^-7.9)), each rounding < 5.1u^2 sin(ax):
//   < 2^-100.8. twoSum and renormalize are exact.
// Total < 2^-100.2 + 2^-100.8 + 2^-103.95 + 2^-105 < 2^-99.35 of sin(ax), below
// kSineSecondError y.hi with a factor of two to spare.
Rounded sineSecondPhase(double ax) {
    const int k = sineRow(ax);
    const SineCosine& t = kSineCosine[k];
    const double r = ax - static_cast<double>(k) * 0.015625;
    const Pair2 rr = twoProduct(r, r);

    const Pair2 q = hornerOfPairs(kSineSeries, 2, 5, rr);
    const Pair2 ps = multiply(multiply(rr, r), q);
    const Pair2 c4 = hornerOfPairs(kCosineSeries + 1, 1, 4, rr);
    const Pair2 cosMinusOne = add({-0.5 * rr.hi, -0.5 * rr.lo}, multiply(multiply(rr, rr), c4));

    const Pair2 cr = twoProduct(t.cosHi, r);
    const Pair2 sc = multiply({t.sinHi, t.sinMid}, cosMinusOne);
    const Pair2 cs = multiply({t.cosHi, t.cosMid}, ps);
    const Pair2 a = twoSum(t.sinHi, cr.hi);
    const Pair2 b = twoSum(a.hi, sc.hi);
    const Pair2 c = twoSum(b.hi, cs.hi);
    const double small =
        (((((((t.sinMid + kSineLow[k][0]) + t.cosMid * r) + cr.lo) + sc.lo) + cs.lo) + a.lo) +
         b.lo);
    const Triple y = renormalize(c.hi, c.lo, small);
    const double err =
        k == 0 ? kSineSecondErrorSmall * (ps.hi < 0 ? -ps.hi : ps.hi) : kSineSecondError * y.hi;
    return roundScaled(y, err, 0);
}

// sin(k/64) cos r + cos(k/64) sin r with every part in triple-double: the table to 2^-159, the
// series to r^15 and r^14 (the next terms are below 2^-155 relative), each operation within
// about 2^-150. The result is within 2^-140 of sin(ax): 87 bits beyond the double's own, more
// than the hardest-to-round binary64 arguments of sin in the published searches need.
double sineAccuratePhase(double ax) {
    const int k = sineRow(ax);
    const SineCosine& t = kSineCosine[k];
    const double r = ax - static_cast<double>(k) * 0.015625;
    const Triple s = {t.sinHi, t.sinMid, kSineLow[k][0]};
    const Triple c = {t.cosHi, t.cosMid, kSineLow[k][1]};
    const Triple r2 = tripleOf(twoProduct(r, r));
    const Triple sinR = add(tripleOf(r), multiply(multiply(horner(kSineSeries, 7, r2), r2), r));
    const Triple cosR = add(tripleOf(1.0), multiply(horner(kCosineSeries, 7, r2), r2));
    const Triple y = add(multiply(s, cosR), multiply(c, sinR));
    // No double's midpoint is sin of a double other than 0: whichever side is nearer is right.
    return roundScaled(y, y.hi * 0x1p-140, 0).nearest;
}

double sineSlowPhases(double ax) {
    const Rounded second = sineSecondPhase(ax);
    return second.decided ? second.nearest : sineAccuratePhase(ax);
}

SinePhase sinePhaseOf(double x) {
    const double ax = doubleOf(bitsOf(x) & 0x7fffffffffffffffu);
    if (ax < kSineTiny) {
        return SinePhase::Tiny;
    }
    if (!(ax <= kSineLargest)) {
        return SinePhase::OutOfRange;
    }
    if (sineFastPhaseRounds(sineFastPhase(ax))) {
        return SinePhase::Fast;
    }
    return sineSecondPhase(ax).decided ? SinePhase::Second : SinePhase::Accurate;
}

} // namespace larkvane::math
