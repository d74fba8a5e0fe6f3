/*
 * Keeps the parameter values as separate relaxed atomics, which order no other memory between
 * threads.
 */
#include "ParameterSet.h"

namespace larkvane {

static_assert(std::atomic<float>::is_always_lock_free, "parameters must be lock-free");

ParameterSet::ParameterSet() noexcept {
    for (int i = 0; i < kParameterCount; ++i) {
        values_[i].store(kParameterTable[i].defaultValue, std::memory_order_relaxed);
    }
}

float ParameterSet::get(int32_t index) const {
    return isValidParameterIndex(index) ? values_[index].load(std::memory_order_relaxed) : 0.0f;
}

void ParameterSet::set(int32_t index, float value) {
    if (isValidParameterIndex(index)) {
        values_[index].store(value, std::memory_order_relaxed);
    }
}

// Each load is whole but the loop is not one atomic step: a set() running meanwhile can leave new
// values beside old ones in the result.
ParameterValues ParameterSet::snapshot() const {
    ParameterValues values;
    for (int i = 0; i < kParameterCount; ++i) {
        values[i] = values_[i].load(std::memory_order_relaxed);
    }
    return values;
}

} // namespace larkvane
