#pragma once

// pow(x, y), correctly rounded to nearest, for x in [0, 1] (either zero) and y >= 0, including
// subnormal results; NaN in gives NaN out (except pow(1, NaN) and pow(NaN, 0), both 1). Other
// arguments, which the set-up never passes, give NaN. A double-double fast phase decides nearly
// every result in a few hundred nanoseconds; the rest (exact midpoints among them) take the
// triple-double phase, a few microseconds. The set-up calls it only when its inputs change.

namespace larkvane::math {

double correctlyRoundedPow(double x, double y);

// The same with the step that gave it, for the tests that count how often each is reached.
enum class PowerPhase { Special, Fast, Accurate };
struct PowerWithPhase {
    double value;
    PowerPhase phase;
};
PowerWithPhase powerWithPhase(double x, double y);

// Shortcuts that are exact: the square of a double rounds once; for a value p held in a float,
// p * p is exact, so these round only their last product.
inline double square(double x) {
    return x * x;
}
inline double cubeOfFloat(float p) {
    const double q = p;
    return (q * q) * q;
}
inline double fourthPowerOfFloat(float p) {
    const double q = p;
    return (q * q) * (q * q);
}

} // namespace larkvane::math
