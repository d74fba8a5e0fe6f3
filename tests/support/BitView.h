#pragma once

// Numbers as their bits, so tests compare exactly and name NaN payloads and signed zeros.

#include "dsp/math/Rounding.h"

#include <cstdint>
#include <cstring>

namespace larkvane::test {

using math::bitsOf;

inline uint32_t bitsOf(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline float floatFromBits(uint32_t b) {
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

template <typename T> bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace larkvane::test
