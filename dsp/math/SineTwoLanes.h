#pragma once

// correctlyRoundedSin on both SSE2 lanes: the fast phase and its rounding test run in the lanes,
// operation for operation as in Sine.h, so each lane's bits are the scalar function's. A lane
// the test cannot decide (about one in 2500), or one outside the range, goes to the scalar
// slow phases, with that lane's memo.

#include "Sine.h"

#include <emmintrin.h>

namespace larkvane::math {

namespace sinelanes {

struct Pair {
    __m128d hi;
    __m128d lo;
};

inline __m128d add(__m128d a, __m128d b) {
    return _mm_add_pd(a, b);
}
inline __m128d sub(__m128d a, __m128d b) {
    return _mm_sub_pd(a, b);
}
inline __m128d mul(__m128d a, __m128d b) {
    return _mm_mul_pd(a, b);
}
inline __m128d all(double v) {
    return _mm_set1_pd(v);
}

inline Pair twoSum(__m128d a, __m128d b) {
    const __m128d s = add(a, b);
    const __m128d bb = sub(s, a);
    return {s, add(sub(a, sub(s, bb)), sub(b, bb))};
}

inline Pair fastTwoSum(__m128d a, __m128d b) {
    const __m128d s = add(a, b);
    return {s, sub(b, sub(s, a))};
}

inline Pair split(__m128d a) {
    const __m128d c = mul(all(134217729.0), a);
    const __m128d hi = sub(c, sub(c, a));
    return {hi, sub(a, hi)};
}

inline Pair twoProduct(__m128d a, __m128d b) {
    const __m128d p = mul(a, b);
    const Pair x = split(a);
    const Pair y = split(b);
    const __m128d e =
        add(add(add(sub(mul(x.hi, y.hi), p), mul(x.hi, y.lo)), mul(x.lo, y.hi)), mul(x.lo, y.lo));
    return {p, e};
}

} // namespace sinelanes

inline __m128d correctlyRoundedSinTwoLanes(__m128d x, SineMemo& memoLeft, SineMemo& memoRight) {
    using namespace sinelanes;
    const __m128d signBit = _mm_set1_pd(-0.0);
    const __m128d ax = _mm_andnot_pd(signBit, x);

    // sineRow on both lanes; a lane out of range reads the last row, and its result is not used.
    __m128i rows = _mm_cvttpd_epi32(mul(ax, all(128.0)));
    rows = _mm_srai_epi32(_mm_add_epi32(rows, _mm_set1_epi32(1)), 1);
    const unsigned k0 = static_cast<unsigned>(_mm_cvtsi128_si32(rows));
    const unsigned k1 = static_cast<unsigned>(_mm_cvtsi128_si32(_mm_shuffle_epi32(rows, 1)));
    const unsigned last = kSineTableSize - 1;
    const SineCosine& t0 = kSineCosine[k0 > last ? last : k0];
    const SineCosine& t1 = kSineCosine[k1 > last ? last : k1];
    const __m128d s0 = _mm_load_pd(&t0.sinHi);
    const __m128d s1 = _mm_load_pd(&t1.sinHi);
    const __m128d c0 = _mm_load_pd(&t0.cosHi);
    const __m128d c1 = _mm_load_pd(&t1.cosHi);
    const __m128d sinHi = _mm_unpacklo_pd(s0, s1);
    const __m128d sinMid = _mm_unpackhi_pd(s0, s1);
    const __m128d cosHi = _mm_unpacklo_pd(c0, c1);
    const __m128d cosMid = _mm_unpackhi_pd(c0, c1);

    // sineFastPhase, step for step.
    const __m128d r = sub(ax, mul(_mm_cvtepi32_pd(rows), all(0.015625)));
    const Pair cr = twoProduct(cosHi, r);
    const Pair rr = twoProduct(r, r);
    const __m128d r2 = rr.hi;
    const __m128d tail = mul(mul(r2, r2), add(all(kC4), mul(r2, add(all(kC6), mul(r2, all(kC8))))));
    const __m128d m = mul(all(-0.5), r2);
    const __m128d ml = add(mul(all(-0.5), rr.lo), tail);
    const Pair q = twoProduct(sinHi, m);
    const __m128d ps = mul(mul(r, r2), add(all(kS3), mul(r2, add(all(kS5), mul(r2, all(kS7))))));
    const Pair a = twoSum(sinHi, cr.hi);
    const Pair b = twoSum(a.hi, q.hi);
    const __m128d small = add(
        add(add(add(add(mul(sinMid, m), mul(sinHi, ml)), q.lo), mul(cosMid, r)), cr.lo), sinMid);
    const __m128d lo = add(add(add(small, a.lo), b.lo), mul(cosHi, ps));
    const Pair y = fastTwoSum(b.hi, lo);

    // sineFastPhaseRounds on both lanes.
    const __m128i one = _mm_set1_epi64x(1);
    const __m128i hiBits = _mm_castpd_si128(y.hi);
    const __m128d err = mul(all(kSineFastError), y.hi);
    const __m128d halfUp = mul(sub(_mm_castsi128_pd(_mm_add_epi64(hiBits, one)), y.hi), all(0.5));
    const __m128d halfDown = mul(sub(y.hi, _mm_castsi128_pd(_mm_sub_epi64(hiBits, one))), all(0.5));
    const __m128d rounds =
        _mm_and_pd(_mm_cmplt_pd(add(y.lo, err), halfUp), _mm_cmplt_pd(sub(err, y.lo), halfDown));
    // Below kSineTiny the result is x itself.
    const __m128d tiny = _mm_cmplt_pd(ax, all(kSineTiny));
    const __m128d decided =
        _mm_or_pd(_mm_and_pd(rounds, _mm_cmple_pd(ax, all(kSineLargest))), tiny);
    const __m128d fast = _mm_or_pd(y.hi, _mm_and_pd(x, signBit));
    const __m128d result = _mm_or_pd(_mm_and_pd(tiny, x), _mm_andnot_pd(tiny, fast));
    if (__builtin_expect(_mm_movemask_pd(decided) == 3, 1)) {
        return result;
    }
    const int mask = _mm_movemask_pd(decided);
    const double left =
        mask & 1 ? _mm_cvtsd_f64(result) : sinOfUndecided(_mm_cvtsd_f64(x), memoLeft);
    const double right = mask & 2 ? _mm_cvtsd_f64(_mm_unpackhi_pd(result, result))
                                  : sinOfUndecided(_mm_cvtsd_f64(_mm_unpackhi_pd(x, x)), memoRight);
    return _mm_set_pd(right, left);
}

} // namespace larkvane::math
