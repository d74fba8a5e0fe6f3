// Throw-away stand-in until the plug-in description lands in core/.

#include "ParameterText.h"

#include <cstdio>
#include <cstdlib>

namespace larkvane {

void formatParameterValue(float value, char* text, int32_t maxChars) {
    if (text != nullptr && maxChars > 0) {
        std::snprintf(text, static_cast<std::size_t>(maxChars) + 1, "%.5f", value);
    }
}

bool parseParameterValue(const char* text, float* value) {
    if (text == nullptr || value == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    while (*end == ' ') {
        ++end;
    }
    if (end == text || *end != '\0') {
        return false;
    }
    *value = parsed;
    return true;
}

} // namespace larkvane
