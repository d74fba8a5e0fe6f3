/*
 * Lays one vector out as 16 guard samples, the caller's frames and 16 more guards, all first
 * filled with one marker bit pattern. Under AddressSanitizer the guards stay poisoned except while
 * guardsIntact() reads them; in other builds the poisoning does nothing and the bit comparison
 * alone finds stray writes.
 */
#include "GuardedSamples.h"

#include "tests/support/BitView.h"

#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define LARKVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LARKVANE_ASAN 1
#endif
#endif
#if defined(LARKVANE_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace formattest {

namespace {

// A NaN with a payload no arithmetic makes, so a guard sample cannot be written by accident.
float guardValue() {
    return larkvane::test::floatFromBits(0x7FC0DEADu);
}

} // namespace

GuardedSamples::GuardedSamples(std::size_t frames)
    : frames_(frames), storage_(kGuardFrames + frames + kGuardFrames, guardValue()) {
    poisonGuards(true);
}

GuardedSamples::~GuardedSamples() {
    // The vector frees its memory after this body, so the poison has to be gone by then.
    poisonGuards(false);
}

void GuardedSamples::poisonGuards(bool poisoned) const {
#if defined(LARKVANE_ASAN)
    const std::size_t bytes = kGuardFrames * sizeof(float);
    const float* tail = storage_.data() + kGuardFrames + frames_;
    if (poisoned) {
        ASAN_POISON_MEMORY_REGION(storage_.data(), bytes);
        ASAN_POISON_MEMORY_REGION(tail, bytes);
    } else {
        ASAN_UNPOISON_MEMORY_REGION(storage_.data(), bytes);
        ASAN_UNPOISON_MEMORY_REGION(tail, bytes);
    }
#else
    (void)poisoned;
#endif
}

bool GuardedSamples::guardsIntact() const {
    poisonGuards(false);
    const float guard = guardValue();
    bool intact = true;
    for (std::size_t i = 0; i < kGuardFrames; ++i) {
        // Bytes are compared because the guard is a NaN, which == would report as unequal even to
        // itself.
        intact = intact && std::memcmp(&storage_[i], &guard, sizeof guard) == 0 &&
                 std::memcmp(&storage_[kGuardFrames + frames_ + i], &guard, sizeof guard) == 0;
    }
    poisonGuards(true);
    return intact;
}

bool GuardedSamples::sameAs(const GuardedSamples& other) const {
    // The sizes are compared first, so the memcmp stays inside both buffers.
    return frames_ == other.frames_ && guardsIntact() && other.guardsIntact() &&
           (frames_ == 0 || std::memcmp(data(), other.data(), frames_ * sizeof(float)) == 0);
}

} // namespace formattest
