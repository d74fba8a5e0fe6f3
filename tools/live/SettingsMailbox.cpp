/*
 * Passes settings through a sequence counter that is odd during a write; half of its even value is
 * the change's number.
 */
#include "SettingsMailbox.h"

namespace larkvane::live {

uint32_t SettingsMailbox::post(const ParameterValues& values) {
    const uint32_t start = sequence_.load(std::memory_order_relaxed) + 1;
    sequence_.store(start, std::memory_order_relaxed);
    // Keeps the value stores from becoming visible ahead of the odd number.
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < kParameterCount; ++i) {
        values_[i].store(values[i], std::memory_order_relaxed);
    }
    sequence_.store(start + 1, std::memory_order_release);
    // The first post goes from 0 to 1 to 2 and returns 1.
    return (start + 1) / 2;
}

bool SettingsMailbox::take(uint32_t seen, ParameterValues& values, uint32_t& number) const {
    const uint32_t before = sequence_.load(std::memory_order_acquire);
    if (before % 2 != 0 || before / 2 == seen) {
        return false;
    }
    ParameterValues read{};
    for (int i = 0; i < kParameterCount; ++i) {
        read[i] = values_[i].load(std::memory_order_relaxed);
    }
    // Keeps the second look at the counter after the value loads.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence_.load(std::memory_order_relaxed) != before) {
        return false;
    }
    values = read;
    number = before / 2;
    return true;
}

} // namespace larkvane::live
