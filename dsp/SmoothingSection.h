#pragma once

namespace larkvane {

// The one smoothing section behind both the crossover and the speaker cascades: two memories,
// unity gain for a steady input; k = 1 passes the signal, k = 0 freezes the section. Operand
// order within a sum or product is free (the bits do not change), the grouping is not.
inline double smoothingSection(double v, double k, double& aEntry, double& bEntry) {
    const double a = aEntry;
    const double b = (v - a) * k + bEntry * (1.0 - k);
    bEntry = b;
    const double w = (b * k + a) * (1.0 - k);
    const double out = w + k * v;
    aEntry = w + out * k;
    return out;
}

} // namespace larkvane
