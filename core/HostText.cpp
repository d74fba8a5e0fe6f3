/*
 * Copies and compares C strings within explicit bounds.
 */
#include "HostText.h"

#include <cstring>

namespace larkvane {

void copyHostText(char* destination, const char* source, std::size_t maxChars) noexcept {
    if (destination == nullptr) {
        return;
    }
    std::size_t length = 0;
    if (source != nullptr) {
        // The limit is tested before the character, so an unterminated source is read for maxChars
        // characters at most.
        while (length < maxChars && source[length] != '\0') {
            ++length;
        }
        std::memcpy(destination, source, length);
    }
    destination[length] = '\0';
}

// Counting the terminator rules out prefixes: against "Mid" four characters are compared, and
// "Middle" fails on the fourth.
bool sameText(const char* hostText, const char* ours) noexcept {
    if (hostText == nullptr || ours == nullptr) {
        return false;
    }
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the terminator is compared too
    return std::strncmp(hostText, ours, std::strlen(ours) + 1) == 0;
}

} // namespace larkvane
