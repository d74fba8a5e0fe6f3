#pragma once

#include <limits>

namespace larkvane {

// A VST 2.4 host hands over its rate as a float, and the same float gives the same coefficients,
// so a binding given a double rate passes on the float a VST 2.4 host would send. A double beyond
// the float range becomes an infinity, which the engine, like any rate that is not finite, takes
// as 44100 Hz.
inline float rateAsFloat(double rate) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (rate > kLargest || rate < -kLargest) {
        return rate > 0.0 ? std::numeric_limits<float>::infinity()
                          : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(rate);
}

} // namespace larkvane
