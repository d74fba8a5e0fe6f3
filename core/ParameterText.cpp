#include "ParameterText.h"

#include <cstdio>
#include <cstdlib>

namespace larkvane {

void formatParameterValue(float value, char* text, int32_t maxChars) {
    std::snprintf(text, static_cast<std::size_t>(maxChars) + 1, "%.5f", value);
}

bool parseParameterValue(const char* text, float* value) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    *value = std::strtof(text, &end);
    return *end == '\0';
}

} // namespace larkvane
