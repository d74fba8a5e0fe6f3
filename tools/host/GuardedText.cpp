/*
 * Gives a plug-in a zeroed text buffer with a known pattern behind it, and reads the text back
 * within bounds.
 */
#include "GuardedText.h"

#include <algorithm>
#include <cstring>

namespace larkvane::host {

GuardedText::GuardedText() {
    std::memset(bytes_, 0, kCapacity);
    std::memset(bytes_ + kCapacity, kGuard, kGuardSize);
}

bool GuardedText::guardsIntact() const {
    return std::all_of(bytes_ + kCapacity, bytes_ + kCapacity + kGuardSize,
                       [](char c) { return c == kGuard; });
}

std::string GuardedText::text(std::size_t limit) const {
    // The search stops at kCapacity, so text without a zero never includes guard bytes. Twelve
    // characters with a limit of 8 give the first eight.
    const void* end = std::memchr(bytes_, 0, kCapacity);
    const std::size_t length =
        end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - bytes_)
                       : kCapacity;
    return std::string(bytes_, std::min(length, limit));
}

} // namespace larkvane::host
