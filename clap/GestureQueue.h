#pragma once

#include "ClapAbi.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace larkvane {

// The editor's gestures on their way to the host: pushed on the GUI thread, taken where the
// host lets the plug-in send events (process, or flush while not processing), never both at
// once. One writer, one reader, no locks, no allocation. A full queue drops what comes; the
// value itself is already the instance's.
class GestureQueue {
  public:
    struct Gesture {
        uint16_t type; // kEventParamGestureBegin, kEventParamValue or kEventParamGestureEnd
        clap::Id id;
        double value;
    };
    static constexpr uint32_t kCapacity = 1024;

    bool push(const Gesture& gesture) noexcept {
        const uint32_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= kCapacity) {
            return false;
        }
        slots_[tail % kCapacity] = gesture;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // The oldest gesture, left in the queue until pop().
    bool peek(Gesture& gesture) const noexcept {
        const uint32_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) {
            return false;
        }
        gesture = slots_[head % kCapacity];
        return true;
    }

    void pop() noexcept {
        head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

  private:
    std::array<Gesture, kCapacity> slots_{};
    std::atomic<uint32_t> head_{0};
    std::atomic<uint32_t> tail_{0};
};

} // namespace larkvane
