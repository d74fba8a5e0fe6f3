#pragma once

#include <string>

namespace larkvane::text {

// ASCII letters in lower case; names and extensions a user types match in any case.
std::string lowercase(std::string text);

// A name as a user's spelling of it is matched: in lower case, spaces and underscores as
// hyphens, so "Heavy and bright", "heavy-and-bright" and "HEAVY_AND_BRIGHT" are one name.
std::string nameKey(std::string text);

// Digits alone, such as a program number.
bool allDigits(const std::string& text);

} // namespace larkvane::text
