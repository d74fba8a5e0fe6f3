#pragma once

// The per-sample steps on both channels at once. Each is its plain counterpart of the same name,
// with the operands in the same order, on both lanes: the bits of the two paths are the same.

#include "LaneCoefficients.h"
#include "Lanes.h"
#include "dsp/Cabinet.h"
#include "dsp/Dither.h"
#include "dsp/InputConditioning.h"
#include "dsp/math/SineTwoLanes.h"

#include <cstdint>

namespace larkvane::twolane {

// Both branches are worked out and the lanes pick theirs. Dividing each candidate by r before
// the choice gives the quotient the taken branch would, and takes one division off the chain.
LARKVANE_ALWAYS_INLINE Lanes gainComputer(Lanes total, Lanes& compGain, Lanes& compRate,
                                          const LaneCoefficients& p) {
    const Lanes g = compGain;
    const Lanes r = compRate;
    const Lanes threshold = p.threshold;
    const Lanes v = total * (g / threshold);
    const Lanes magnitude = absolute(v);

    const Lanes d = threshold / magnitude;
    const Lanes h = r * g;
    const Lanes raised = (magnitude * threshold + h) / r;
    const Lanes lowered = (h - d) / r;
    const Lanes moved = select(greater(threshold, d), raised, lowered);

    const Lanes q = r * r;
    const Lanes recovered = ((p.recoveryOffset - magnitude) + q * g) / q;

    Lanes gain = select(greater(magnitude, threshold), moved, recovered);
    gain = maxWithBound(minWithBound(gain, p.one), threshold);
    compGain = gain;
    const Lanes out = (gain * gain) * v;

    const Lanes rate = (absolute(out * p.speedScale) + (r - p.one) * r) / r;
    compRate = maxWithBound(minWithBound(rate, p.speedLimit), p.speedScale);
    return out;
}

// The clamp on both lanes, then our sin's fast phase on both.
LARKVANE_ALWAYS_INLINE Lanes saturate(Lanes x, math::SineMemo& left, math::SineMemo& right) {
    const Lanes c = minWithBound(maxWithBound(x, splat(-kHalfPi)), splat(kHalfPi));
    return {math::correctlyRoundedSinTwoLanes(c.v, left, right)};
}

// noiseDraws are the random states as they stand before the frame's step.
LARKVANE_ALWAYS_INLINE Lanes conditionInput(Lanes x, Lanes noiseDraws) {
    const Lanes magnitude = absolute(x);
    const Lanes replace = either(less(magnitude, splat(kNearSilence)),
                                 notLessOrEqual(magnitude, splat(kLargestFloat)));
    return select(replace, noiseDraws * splat(kSilenceNoiseScale), x);
}

// 2^(e + 62) for the frexp exponent e of f, a float widened to double. Every float is a normal
// double, so for f non-zero and finite e + 62 is the biased exponent of f less 960, and the
// power's biased exponent is that of f plus 63 (from 937 to 1213: always a normal double, the
// exact value pow gives). frexp gives e = 0 for zero, infinity and NaN: 2^62.
inline Lanes ditherPower(Lanes f) {
    const __m128i exponentBits = _mm_set1_epi64x(0x7FF0000000000000LL);
    const __m128i plus63 = _mm_set1_epi64x(63LL << 52);
    const __m128i bits = _mm_and_si128(_mm_castpd_si128(f.v), exponentBits);
    const Lanes power = {_mm_castsi128_pd(_mm_add_epi64(bits, plus63))};
    const Lanes magnitude = absolute(f);
    const Lanes ordinary =
        both(greater(magnitude, zeroLanes()), less(magnitude, splat(__builtin_inf())));
    return select(ordinary, power, splat(4611686018427387904.0));
}

// Steps both random states once and returns the two new values as exact doubles.
inline Lanes drawLanes(uint32_t& rngL, uint32_t& rngR) {
    const uint32_t xL = rngStep(rngL);
    const uint32_t xR = rngStep(rngR);
    return lanesOf(static_cast<double>(xL), static_cast<double>(xR));
}

// The 32-bit path's output step on both lanes; draws are the values drawLanes returned for this
// frame.
inline void ditherToFloat(Lanes y, Lanes draws, float& left, float& right) {
    const Lanes f = {_mm_cvtps_pd(_mm_cvtpd_ps(y.v))};
    const Lanes q = draws - splat(2147483647.0);
    const Lanes d = (q * splat(5.5e-36)) * ditherPower(f);
    const __m128 z = _mm_cvtpd_ps((y + d).v);
    left = _mm_cvtss_f32(z);
    right = _mm_cvtss_f32(_mm_shuffle_ps(z, z, 1));
}

} // namespace larkvane::twolane
