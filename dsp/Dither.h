#pragma once

#include <cmath>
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

// Dither spanning about +-0.914 of a float step at the sample's own magnitude, then rounding.
inline float ditherToFloat(double y, uint32_t& state) {
    const double f = static_cast<float>(y);
    int e = 0;
    std::frexp(f, &e);
    const uint32_t x = rngStep(state);
    const double q = static_cast<double>(x) - 2147483647.0;
    const double d = (q * 5.5e-36) * std::pow(2.0, static_cast<double>(e + 62));
    return static_cast<float>(y + d);
}

} // namespace larkvane
