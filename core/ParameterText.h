#pragma once

#include <cstdint>

namespace larkvane {

// The characters a parameter's display text may take, without the terminator: VST 2.4's limit,
// which every binding shows the same text within.
constexpr int32_t kDisplayTextChars = 8;

// A value as the plug-in shows it in 8 characters and a terminator: digits truncated, never
// rounded; "nan", "inf" or d.de+XX for values no host sends in normal use. A smaller maxChars
// cuts that text. The same bytes on every platform and in every locale. A null text or
// maxChars <= 0 writes nothing.
void formatParameterValue(float value, char* text, int32_t maxChars);

// The reverse: a number as a user types it ("0.5", " .5 ", "-1", "5e-1", "1.") or any text
// formatParameterValue writes ("nan", "-inf", "1.0e+07") back to a float. Spaces and tabs around
// the number are allowed, and one leading '+'. Where the display writes digits, the float is the
// one nearest the number among those the display shows as the number's own truncated digits, so
// a shown text confirmed as it stands does not move the value ("0.009999" gives the float shown
// as "0.009999", not the nearest one, shown as "0.009998"); elsewhere it is the nearest float.
// Beyond the float range a number is an infinity of its sign, below its smallest step a zero.
// False, with *value untouched, for anything else: null, empty or trailing junk. No clamping:
// the caller decides what to do with values outside 0 to 1.
bool parseParameterValue(const char* text, float* value);

} // namespace larkvane
