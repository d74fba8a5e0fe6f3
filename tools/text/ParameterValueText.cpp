/*
 * Accepts a text only when the whole of it reads as one finite number from 0 to 1; value stays
 * untouched on refusal.
 */
#include "ParameterValueText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace larkvane::text {

ParameterValueText parseParameterValue(const std::string& text, float& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const float number = std::strtof(begin, &end);
    // An empty text needs its own test: strtof leaves end at begin, which equals begin plus size
    // 0. "0.5x" stops one character short.
    if (text.empty() || end != begin + text.size() || errno == ERANGE || !std::isfinite(number)) {
        return ParameterValueText::notANumber;
    }
    if (number < 0.0f || number > 1.0f) {
        return ParameterValueText::outOfRange;
    }
    value = number;
    return ParameterValueText::valid;
}

} // namespace larkvane::text
