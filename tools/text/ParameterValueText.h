#pragma once

#include <string>

namespace larkvane::text {

enum class ParameterValueText { valid, notANumber, outOfRange };

// A value as a user types it: a finite number from 0 to 1, read as the nearest 32-bit float
// (what the host interface carries). The tools refuse anything else to catch typos.
ParameterValueText parseParameterValue(const std::string& text, float& value);

} // namespace larkvane::text
