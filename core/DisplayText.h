#pragma once

#include <cstddef>

namespace larkvane {

// A value's display text (formatParameterValue) in a host's buffer of maxChars characters and a
// terminator, as every binding shows it. Worked out in the standard floating-point mode: an
// interface thread that treats subnormals as zero, or rounds another way, would otherwise see
// other digits or lose the sign of the value that is stored. The thread gets its mode back. A
// null text is left alone.
void writeDisplayText(float value, char* text, std::size_t maxChars) noexcept;

} // namespace larkvane
