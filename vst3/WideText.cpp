/*
 * Converts short texts between 8-bit and 16-bit characters one unit at a time, without decoding
 * multi-byte sequences.
 */
#include "WideText.h"

namespace vst3 {

void widenText(TChar* destination, const char* source, std::size_t maxChars) noexcept {
    if (destination == nullptr) {
        return;
    }
    std::size_t n = 0;
    if (source != nullptr) {
        for (; n < maxChars && source[n] != '\0'; ++n) {
            // Without the unsigned step, a signed char 0xE9 would widen to 0xFFE9 instead of
            // 0x00E9.
            destination[n] = static_cast<TChar>(static_cast<unsigned char>(source[n]));
        }
    }
    // The terminator can land at index maxChars, so the destination needs maxChars + 1 units.
    destination[n] = 0;
}

bool narrowText(char* destination, const TChar* source, std::size_t maxChars) noexcept {
    destination[0] = '\0';
    if (source == nullptr) {
        return false;
    }
    for (std::size_t n = 0; n <= maxChars; ++n) {
        if (source[n] == 0) {
            destination[n] = '\0';
            return true;
        }
        // At n == maxChars only a terminator is accepted: with a limit of 3, "abc" passes and
        // "abcd" fails.
        if (source[n] > 0x7F || n == maxChars) {
            destination[0] = '\0';
            return false;
        }
        destination[n] = static_cast<char>(source[n]);
    }
    return false;
}

} // namespace vst3
