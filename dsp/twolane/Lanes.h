#pragma once

// Two-lane double arithmetic: lane 0 carries the left channel, lane 1 the right. Every helper is
// one IEEE operation per lane, or a bit-exact stand-in for a library call.

#include "dsp/AlwaysInline.h"

#include <emmintrin.h>

namespace larkvane::twolane {

// A thin wrapper, so that the arithmetic below reads like the plain code it mirrors.
struct Lanes {
    __m128d v;
};

inline Lanes splat(double x) {
    return {_mm_set1_pd(x)};
}
inline Lanes lanesOf(double left, double right) {
    return {_mm_set_pd(right, left)};
}
inline Lanes zeroLanes() {
    return {_mm_setzero_pd()};
}
inline double leftOf(Lanes p) {
    return _mm_cvtsd_f64(p.v);
}

inline Lanes operator+(Lanes a, Lanes b) {
    return {_mm_add_pd(a.v, b.v)};
}
inline Lanes operator-(Lanes a, Lanes b) {
    return {_mm_sub_pd(a.v, b.v)};
}
inline Lanes operator*(Lanes a, Lanes b) {
    return {_mm_mul_pd(a.v, b.v)};
}
inline Lanes operator/(Lanes a, Lanes b) {
    return {_mm_div_pd(a.v, b.v)};
}

inline Lanes greater(Lanes a, Lanes b) {
    return {_mm_cmpgt_pd(a.v, b.v)};
}
inline Lanes less(Lanes a, Lanes b) {
    return {_mm_cmplt_pd(a.v, b.v)};
}
inline Lanes notLessOrEqual(Lanes a, Lanes b) {
    return {_mm_cmpnle_pd(a.v, b.v)};
}
inline Lanes either(Lanes a, Lanes b) {
    return {_mm_or_pd(a.v, b.v)};
}
inline Lanes both(Lanes a, Lanes b) {
    return {_mm_and_pd(a.v, b.v)};
}

// mask ? a : b per lane; mask lanes are all ones or all zeros.
inline Lanes select(Lanes mask, Lanes a, Lanes b) {
    return {_mm_or_pd(_mm_and_pd(mask.v, a.v), _mm_andnot_pd(mask.v, b.v))};
}

inline Lanes absolute(Lanes p) {
    return {_mm_andnot_pd(_mm_set1_pd(-0.0), p.v)};
}

// std::fmin(x, bound) and std::fmax(x, bound) for a bound that is neither NaN nor zero. minpd and
// maxpd answer their second operand when the first is NaN, as fmin and fmax do; when the bound is
// NaN they would not, and on a tie of zeros the sign could differ, so the two-lane path only runs
// with bounds for which these two cases cannot happen.
inline Lanes minWithBound(Lanes x, Lanes bound) {
    return {_mm_min_pd(x.v, bound.v)};
}
inline Lanes maxWithBound(Lanes x, Lanes bound) {
    return {_mm_max_pd(x.v, bound.v)};
}

} // namespace larkvane::twolane
