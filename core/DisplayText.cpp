/*
 * Formats a value into a local buffer, then copies at most maxChars characters, cutting longer
 * text short.
 */
#include "DisplayText.h"

#include "HostText.h"
#include "ParameterText.h"
#include "dsp/FloatingPointMode.h"

namespace larkvane {

void writeDisplayText(float value, char* text, std::size_t maxChars) noexcept {
    const StandardFloatingPointMode mode;
    char shown[kDisplayTextChars + 1];
    formatParameterValue(value, shown, kDisplayTextChars);
    copyHostText(text, shown, maxChars);
}

} // namespace larkvane
