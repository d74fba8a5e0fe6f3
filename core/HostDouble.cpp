#include "HostDouble.h"

#include "dsp/FloatingPointMode.h"

#include <limits>

namespace larkvane {

float floatFromHostDouble(double value) noexcept {
    // Denormals-are-zero would drop a tiny value's sign, and another rounding mode its last bit;
    // and comparing a NaN raises the invalid flag, which must not reach the host's mode.
    const StandardFloatingPointMode mode;
    // A conversion out of range is undefined in C++, so the infinities are spelt out.
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value > kLargest || value < -kLargest) {
        return value > 0.0 ? std::numeric_limits<float>::infinity()
                           : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

double hostDoubleFromFloat(float value) noexcept {
    const StandardFloatingPointMode mode;
    return static_cast<double>(value);
}

} // namespace larkvane
