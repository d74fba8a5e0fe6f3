#pragma once

// Stand-in until the core branch brings the real texts.

#include <cstdint>

namespace larkvane {

constexpr int32_t kDisplayTextChars = 8;

void formatParameterValue(float value, char* text, int32_t maxChars);
bool parseParameterValue(const char* text, float* value);

} // namespace larkvane
