#pragma once

#include "Vst3Base.h"

#include <cstddef>

namespace vst3 {

// Writes an 8-bit text as UTF-16, at most maxChars characters, always terminated. A null source
// writes "", a null destination is left alone.
void widenText(TChar* destination, const char* source, std::size_t maxChars) noexcept;

// Reads a UTF-16 text of plain ASCII, at most maxChars characters before its terminator, into
// an 8-bit one of maxChars + 1 bytes. False, with "" written, for any other character, a longer
// text or a null source.
bool narrowText(char* destination, const TChar* source, std::size_t maxChars) noexcept;

} // namespace vst3
