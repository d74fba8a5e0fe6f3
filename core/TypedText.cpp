/*
 * Checks and clamps typed text, leaving the reading of the number to parseParameterValue.
 */
#include "TypedText.h"

#include "ParameterText.h"
#include "dsp/FloatingPointMode.h"

#include <cmath>

namespace larkvane {

bool typedValue(const ParameterInfo& parameter, const char* text, float* value) noexcept {
    const StandardFloatingPointMode mode;
    float parsed = 0.0f;
    // NaN must be refused here, since both comparisons below are false for it and would let it
    // through.
    if (value == nullptr || !parseParameterValue(text, &parsed) || std::isnan(parsed)) {
        return false;
    }
    *value = parsed < parameter.minimum   ? parameter.minimum
             : parsed > parameter.maximum ? parameter.maximum
                                          : parsed;
    return true;
}

} // namespace larkvane
