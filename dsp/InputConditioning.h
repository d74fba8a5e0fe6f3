#pragma once

#include <cmath>
#include <cstdint>

namespace larkvane {

constexpr double kNearSilence = 1.18e-23;
constexpr double kSilenceNoiseScale = 1.18e-17;
constexpr double kLargestFloat = 3.4028234663852886e38;

// Near-silent input becomes tiny positive noise so the filters never run on denormals. Input that
// is not finite, or beyond any 32-bit float, is treated as silence too: it would otherwise latch
// NaN into the memories for good. The state is only read here.
inline double conditionInput(double x, uint32_t rng) {
    const double magnitude = std::fabs(x);
    if (magnitude < kNearSilence || !(magnitude <= kLargestFloat)) {
        return static_cast<double>(rng) * kSilenceNoiseScale;
    }
    return x;
}

} // namespace larkvane
