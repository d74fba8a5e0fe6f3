#pragma once

#include <string>

namespace larkvane::text {

// ASCII letters in lower case; names and extensions a user types match in any case.
std::string lowercase(std::string text);

} // namespace larkvane::text
