/*
 * Lays out one block as guard, body, guard, with one value in the guards and another in the body.
 * Later scans compare against those two values to tell a write outside the body from a write
 * inside it.
 */
#include "GuardedBuffer.h"

namespace larkvane::test {

GuardedBuffer::GuardedBuffer(std::size_t size)
    : size_(size), bytes_(kGuardSize + size + kGuardSize, kGuard) {
    for (std::size_t i = 0; i < size; ++i) {
        bytes_[kGuardSize + i] = kFill;
    }
}

bool GuardedBuffer::guardsIntact() const {
    for (std::size_t i = 0; i < kGuardSize; ++i) {
        if (bytes_[i] != kGuard || bytes_[kGuardSize + size_ + i] != kGuard) {
            return false;
        }
    }
    return true;
}

bool GuardedBuffer::untouched() const {
    return guardsIntact() && bytesWritten() == 0;
}

bool GuardedBuffer::terminated() const {
    for (std::size_t i = 0; i < size_; ++i) {
        if (bytes_[kGuardSize + i] == 0) {
            return true;
        }
    }
    return false;
}

std::string GuardedBuffer::text() const {
    std::string out;
    for (std::size_t i = 0; i < size_ && bytes_[kGuardSize + i] != 0; ++i) {
        out.push_back(static_cast<char>(bytes_[kGuardSize + i]));
    }
    return out;
}

std::size_t GuardedBuffer::bytesWritten() const {
    // Scanning down from the end counts any gap as written: if only byte 2 of 8 changed, the
    // result is 3.
    for (std::size_t i = size_; i > 0; --i) {
        if (bytes_[kGuardSize + i - 1] != kFill) {
            return i;
        }
    }
    return 0;
}

} // namespace larkvane::test
