#pragma once

#include "Triple.h"

#include <cstdint>
#include <cstring>

namespace larkvane::math {

inline uint64_t bitsOf(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double doubleOf(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// 2^k for -1022 <= k <= 1023.
inline double powerOfTwo(int k) {
    return doubleOf(static_cast<uint64_t>(k + 1023) << 52);
}

// v * 2^k for -1100 <= k <= 1023; exact whenever the result is representable.
inline double scaleByPowerOfTwo(double v, int k) {
    if (k < -1000) {
        v *= 0x1p-600;
        k += 600;
    }
    return v * powerOfTwo(k);
}

// The exponent of a positive normal double: 2^e <= x < 2^(e + 1).
inline int exponentOf(double x) {
    return static_cast<int>(bitsOf(x) >> 52) - 1023;
}

// The double nearest to a positive value y * 2^scale, known to within err (in y's units) of a
// triple y whose hi is a positive normal double (scale in -1100..0). When the true value may lie
// on either side of the boundary between two doubles, decided is false, nearest is the
// triple's own rounding and neighbour the double on the boundary's other side.
struct Rounded {
    double nearest;
    double neighbour;
    bool decided;
};

inline Rounded roundScaled(const Triple& y, double err, int scale) {
    const double h = y.hi;
    double c;
    double up;
    double down;
    if (exponentOf(h) + scale >= -1022) {
        c = h;
        up = (doubleOf(bitsOf(h) + 1) - h) * 0.5;
        down = (h - doubleOf(bitsOf(h) - 1)) * 0.5;
    } else {
        // The result is subnormal: the grid of multiples of u = 2^-1074 in y's units.
        const double u = powerOfTwo(-1074 - scale);
        const double t = u * 0x1p52;
        c = (h + t) - t;
        up = u * 0.5;
        down = up;
    }
    // y - c == d.hi + d.lo + y.lo, all but the last rounding exact.
    const Pair2 d = twoSum(h - c, y.mid);
    const double rest = d.lo + y.lo;
    const double margin = err + up * 0x1p-100 + (rest < 0 ? -rest : rest) * 0x1p-52;
    double beyond;
    double other;
    if (d.hi >= 0) {
        beyond = (d.hi - up) + rest; // exact first step whenever it could be small
        other = c + (up + up);
    } else {
        beyond = -((d.hi + down) + rest);
        other = c - (down + down);
    }
    Rounded r;
    r.decided = beyond > margin || beyond < -margin;
    r.nearest = scaleByPowerOfTwo(beyond > 0 ? other : c, scale);
    r.neighbour = scaleByPowerOfTwo(beyond > 0 ? c : other, scale);
    return r;
}

} // namespace larkvane::math
