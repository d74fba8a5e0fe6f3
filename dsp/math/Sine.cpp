#include "Sine.h"

namespace larkvane::math {

// sin(k/64) cos r + cos(k/64) sin r with every part in triple-double: the table to 2^-159, the
// series to r^15 and r^14 (the next terms are below 2^-155 relative), each operation within
// about 2^-150. The result is within 2^-140 of sin(ax): 87 bits beyond the double's own, more
// than the hardest-to-round binary64 arguments of sin in the published searches need.
double sineAccuratePhase(double ax) {
    const int k = sineRow(ax);
    const SineCosine& t = kSineCosine[k];
    const double r = ax - static_cast<double>(k) * 0.015625;
    const Triple s = {t.sinHi, t.sinMid, kSineLow[k][0]};
    const Triple c = {t.cosHi, t.cosMid, kSineLow[k][1]};
    const Triple r2 = tripleOf(twoProduct(r, r));
    const Triple sinR = add(tripleOf(r), multiply(multiply(horner(kSineSeries, 7, r2), r2), r));
    const Triple cosR = add(tripleOf(1.0), multiply(horner(kCosineSeries, 7, r2), r2));
    const Triple y = add(multiply(s, cosR), multiply(c, sinR));
    // No double's midpoint is sin of a double other than 0: whichever side is nearer is right.
    return roundScaled(y, y.hi * 0x1p-140, 0).nearest;
}

} // namespace larkvane::math
