#include "Power.h"

#include "ExpTable.h"
#include "LogTable.h"
#include "Rounding.h"
#include "Triple.h"

#include <cstdint>
#include <limits>

namespace larkvane::math {

namespace {

constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;

// An odd integer times a power of two; v finite and non-zero.
struct OddTimesPower {
    uint64_t odd;
    int exponent;
};

OddTimesPower oddTimesPower(double v) {
    const uint64_t b = bitsOf(v) & 0x7fffffffffffffffu;
    const int biased = static_cast<int>(b >> 52);
    uint64_t m = b & 0xfffffffffffffu;
    int e = -1074;
    if (biased != 0) {
        m |= 0x10000000000000u;
        e = biased - 1075;
    }
    while (m != 0 && (m & 1u) == 0) {
        m >>= 1;
        ++e;
    }
    return {m, e};
}

// The integer square root of v when v is a perfect square, else 0.
uint64_t exactSquareRoot(uint64_t v) {
    uint64_t low = 0;
    uint64_t high = uint64_t{1} << 32;
    while (high - low > 1) {
        const uint64_t middle = (low + high) / 2;
        if (middle * middle <= v) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low * low == v ? low : 0;
}

bool isOddInteger(double y) {
    const OddTimesPower p = oddTimesPower(y);
    return p.exponent == 0;
}

// x = 2^e m with m in [1/sqrt2, sqrt2); m r = 1 + t exactly as a double-double, with r the double
// nearest 1/(1 + i/128) for the i nearest 128 (m - 1), |t| < 2^-7.49, and r = 1 for i = 0, so
// that x near 1 keeps its relative accuracy. log x = e ln2 - log r + log(1 + t); the three parts
// never cancel by more than a factor of four.
struct LogReduction {
    int e;
    const LogEntry* row;
    Pair2 t;
};

LogReduction reduceForLog(double x) {
    int e = 0;
    if (x < 0x1p-1022) {
        x *= 0x1p64;
        e = -64;
    }
    const uint64_t b = bitsOf(x);
    e += static_cast<int>(b >> 52) - 1023;
    double m = doubleOf((b & 0xfffffffffffffu) | 0x3ff0000000000000u);
    if (m >= kSqrt2) {
        m *= 0.5;
        e += 1;
    }
    const int i = static_cast<int>((m - 1.0) * 128.0 + 128.5) - 128;
    const LogEntry& row = kLogTable[i - kLogTableFirst];
    const Pair2 p = twoProduct(m, row.reciprocal);
    return {e, &row, twoSum(p.hi - 1.0, p.lo)};
}

// log(x) for 0 < x < 1 within about 2^-148 of its magnitude: the series to t^21 (next term
// below 2^-157 of t).
Triple logOf(double x) {
    const LogReduction d = reduceForLog(x);
    const Triple t = tripleOf(d.t);
    const Triple series = multiply(add(tripleOf(1.0), multiply(horner(kLogSeries, 20, t), t)), t);
    return add(add(multiply(kLn2, static_cast<double>(d.e)), d.row->minusLog), series);
}

// The fast phase of pow, in double-double, for 0 < x < 1 and results from 2^-1009 up (so
// never subnormal); anything else it leaves undecided. u = 2^-53; each pair operation errs by
// at most 9u^2 < 2^-102.8 of its result's terms (Triple.h).
// - log x: the series of log(1 + t) to t^13 (the next term is below 2^-97.4 |t|), its first six
//   coefficients in pairs, the rest, below 2^-45.9 of the first, in doubles; seventeen pair
//   operations on parts that cancel by at most a factor of four: within 2^-94 |log x|.
// - z = y log x: one more product, so |z - y log x| < 2^-93.9 |z| < 2^-84.4 for |z| <= 700.
// - z = (128 K + j) ln2/128 + s: k ln2/128 is exact through its first three words, the fourth
//   rounds by < 2^-150; the sums add < 2^-110. exp(s) to s^8 (|s| < 2^-8.49: the next term is
//   below 2^-94.9), thirteen pair operations add < 2^-99: within 2^-94.8; the table's 2^(j/128)
//   as a pair 2^-105, the product 2^-102.8.
// Total < 2^-84.3 of the result: kPowFastError allows 2^-75, far more than that, and still hands
// on only about one result in four million.
constexpr double kPowFastError = 0x1p-75;

Rounded powFastPhase(double x, double y) {
    const LogReduction d = reduceForLog(x);
    const Pair2 logOnePlusT =
        add(d.t, multiply(multiply(hornerOfPairs(kLogSeries, 6, 12, d.t), d.t), d.t));
    const Pair2 eLn2 = multiply(leadingPair(kLn2), static_cast<double>(d.e));
    const Pair2 logX = add(add(eLn2, leadingPair(d.row->minusLog)), logOnePlusT);
    const Pair2 z = multiply(logX, y);
    if (!(z.hi >= -700.0)) {
        return {0.0, 0.0, false};
    }
    const int k = static_cast<int>(z.hi * k128OverLn2 - 0.5); // z.hi <= 0: rounds to nearest
    const double kd = k;
    const Pair2 s0 = add(twoSum(z.hi, -kd * kLn2Over128Hi), {z.lo, 0.0});
    const Pair2 s1 = add(s0, twoSum(-kd * kLn2Over128Mid, -kd * kLn2Over128Low));
    const Pair2 s = add(s1, {-kd * kLn2Over128Tail, 0.0});
    const Pair2 series = hornerOfPairs(kExpSeries, 5, 7, s);
    const Pair2 expS = add({1.0, 0.0}, multiply(add({1.0, 0.0}, multiply(series, s)), s));
    const int j = k & 127;
    const Pair2 result = multiply(leadingPair(kPowersOfTwo128[j]), expS);
    return roundScaled({result.hi, result.lo, 0.0}, result.hi * kPowFastError, (k - j) / 128);
}

// Whether x^y is exactly the midpoint odd * 2^exponent. With x = mx 2^ex and y = n 2^-f (mx, n
// odd, or f = 0), x^y is rational only if mx = t^(2^f) for an odd integer t and 2^f divides
// ex; then x^y = t^n 2^(ex y).
bool powerIsExactly(double x, double y, OddTimesPower midpoint) {
    const OddTimesPower px = oddTimesPower(x);
    const OddTimesPower py = oddTimesPower(y);
    const Pair2 exponent = twoProduct(static_cast<double>(px.exponent), y);
    if (exponent.hi != static_cast<double>(midpoint.exponent) || exponent.lo != 0.0) {
        return false;
    }
    uint64_t base = px.odd;
    for (int f = -py.exponent; f > 0 && base > 1; --f) {
        base = exactSquareRoot(base);
        if (base == 0) {
            return false;
        }
    }
    if (base == 1) {
        return midpoint.odd == 1;
    }
    // n = y 2^f; with base >= 3, base^n < 2^54 needs n <= 34.
    if (py.exponent > 0 ? y > 34.0 : py.odd > 34) {
        return false;
    }
    const uint64_t n = py.exponent > 0 ? static_cast<uint64_t>(y) : py.odd;
    uint64_t power = 1;
    for (uint64_t i = 0; i < n; ++i) {
        if (power > (uint64_t{1} << 54) / base) {
            return false;
        }
        power *= base;
    }
    return power == midpoint.odd;
}

// The midpoint between two neighbouring non-negative doubles.
OddTimesPower midpointOf(double a, double b) {
    const double low = a < b ? a : b;
    const double gap = a < b ? b - a : a - b;
    const OddTimesPower g = oddTimesPower(gap); // a power of two: odd == 1
    const double steps = low / gap;             // an integer below 2^53
    return {static_cast<uint64_t>(steps) * 2 + 1, g.exponent - 1};
}

// 0 < x < 1, 0 < y <= 2^900. exp(z) for z = y log x: z = (128 K + j) ln2/128 + s, with
// |s| <= ln2/256 + 2^-40; exp(z) = 2^K 2^(j/128) exp(s), the series to s^14 (next term below
// 2^-167). The parts of ln2/128 make k ln2/128 exact through its first three words. The triple
// result is within 2^-138 of x^y; the rounding allows 2^-132.
double accuratePow(double x, double y) {
    const Triple z = multiply(logOf(x), y);
    if (z.hi < -745.2) {
        return 0.0; // below half the smallest subnormal, 2^-1075 = e^-745.13
    }
    const int k = static_cast<int>(z.hi * k128OverLn2 - 0.5); // z.hi <= 0: rounds to nearest
    const double kd = k;
    const Triple s0 = add(tripleOf(twoSum(z.hi, -kd * kLn2Over128Hi)), {z.mid, z.lo, 0.0});
    const Triple s1 = add(s0, tripleOf(twoSum(-kd * kLn2Over128Mid, -kd * kLn2Over128Low)));
    const Triple s = add(s1, tripleOf(-kd * kLn2Over128Tail));
    const Triple series = horner(kExpSeries, 13, s);
    const Triple expS = add(tripleOf(1.0), multiply(add(tripleOf(1.0), multiply(series, s)), s));
    const int j = k & 127;
    const int scale = (k - j) / 128;
    const Triple result = multiply(kPowersOfTwo128[j], expS);
    const Rounded r = roundScaled(result, result.hi * 0x1p-132, scale);
    if (r.decided || !powerIsExactly(x, y, midpointOf(r.nearest, r.neighbour))) {
        return r.nearest;
    }
    // An exact midpoint: ties to even.
    return (bitsOf(r.nearest) & 1u) == 0 ? r.nearest : r.neighbour;
}

PowerWithPhase special(double value) {
    return {value, PowerPhase::Special};
}

} // namespace

PowerWithPhase powerWithPhase(double x, double y) {
    if (y != y) {
        return special(x == 1.0 ? 1.0 : y);
    }
    if (x != x) {
        return special(y == 0.0 ? 1.0 : x);
    }
    if (y == 0.0 || x == 1.0) {
        return special(1.0);
    }
    if (!(x >= 0.0 && x <= 1.0 && y > 0.0)) {
        return special(std::numeric_limits<double>::quiet_NaN());
    }
    if (x == 0.0) {
        return special((bitsOf(x) >> 63) != 0 && isOddInteger(y) ? -0.0 : 0.0);
    }
    if (y > 0x1p900) {
        return special(0.0); // |log x| >= 2^-53, so x^y < e^(-2^847)
    }
    const Rounded fast = powFastPhase(x, y);
    if (fast.decided) {
        return {fast.nearest, PowerPhase::Fast};
    }
    return {accuratePow(x, y), PowerPhase::Accurate};
}

double correctlyRoundedPow(double x, double y) {
    return powerWithPhase(x, y).value;
}

} // namespace larkvane::math
