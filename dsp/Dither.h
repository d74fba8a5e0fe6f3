#pragma once

#include "math/Rounding.h"

#include <cstdint>

namespace larkvane {

// Marsaglia's xorshift (13, 17, 5); a non-zero state never becomes zero.
inline uint32_t rngStep(uint32_t& state) {
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

// 2^(e + 62) for the frexp exponent e of f, a float widened to double, built from its exponent
// bits: every float is a normal double, so the power's biased exponent is that of f plus 63. For
// zero, infinity and NaN frexp gives e = 0: 2^62.
inline double ditherPower(double f) {
    const double magnitude = f < 0.0 ? -f : f;
    if (magnitude > 0.0 && magnitude < __builtin_inf()) {
        return math::doubleOf((math::bitsOf(f) & 0x7FF0000000000000u) + (uint64_t{63} << 52));
    }
    return 4611686018427387904.0;
}

// Dither spanning about +-0.914 of a float step at the sample's own magnitude, then rounding.
inline float ditherToFloat(double y, uint32_t& state) {
    const double f = static_cast<float>(y);
    const uint32_t x = rngStep(state);
    const double q = static_cast<double>(x) - 2147483647.0;
    const double d = (q * 5.5e-36) * ditherPower(f);
    return static_cast<float>(y + d);
}

} // namespace larkvane
