#pragma once

#include <cstddef>

namespace larkvane {

// Copies at most maxChars characters of source and always terminates: hosts pass buffers of
// exactly the limit plus one. A null destination is left alone; a null source writes "".
void copyHostText(char* destination, const char* source, std::size_t maxChars) noexcept;

// Whole-string, case-sensitive match that never reads past either terminator.
bool sameText(const char* hostText, const char* ours) noexcept;

} // namespace larkvane
