#pragma once

// The output step of the fast path, both channels at once; gives the bits of toOutputSample.

#include "Dither.h"
#include "PairMath.h"

#include <cstdint>

namespace larkvane {

// 2^(e + 62) for the frexp exponent e of f, a float widened to double. Every float is a normal
// double, so for f non-zero and finite e + 62 is the biased exponent of f less 960, and the
// power's biased exponent is that of f plus 63 (from 937 to 1213: always a normal double, the
// exact value pow gives). frexp gives e = 0 for zero, infinity and NaN: 2^62.
inline Pair ditherPower(Pair f) {
    const __m128i exponentBits = _mm_set1_epi64x(0x7FF0000000000000LL);
    const __m128i plus63 = _mm_set1_epi64x(63LL << 52);
    const __m128i bits = _mm_and_si128(_mm_castpd_si128(f.v), exponentBits);
    const Pair power = {_mm_castsi128_pd(_mm_add_epi64(bits, plus63))};
    const Pair magnitude = absolute(f);
    const Pair ordinary =
        both(greater(magnitude, zeroPair()), less(magnitude, splat(__builtin_inf())));
    return select(ordinary, power, splat(4611686018427387904.0));
}

// Steps both random states once and returns the two new values as exact doubles.
inline Pair drawPair(uint32_t& rngL, uint32_t& rngR) {
    const uint32_t xL = rngStep(rngL);
    const uint32_t xR = rngStep(rngR);
    return pairOf(static_cast<double>(xL), static_cast<double>(xR));
}

// ditherToFloat on both lanes; draws are the values drawPair returned for this frame.
inline void ditherPair(Pair y, Pair draws, float& left, float& right) {
    const Pair f = {_mm_cvtps_pd(_mm_cvtpd_ps(y.v))};
    const Pair q = draws - splat(2147483647.0);
    const Pair d = (q * splat(5.5e-36)) * ditherPower(f);
    const __m128 z = _mm_cvtpd_ps((y + d).v);
    left = _mm_cvtss_f32(z);
    right = _mm_cvtss_f32(_mm_shuffle_ps(z, z, 1));
}

} // namespace larkvane
