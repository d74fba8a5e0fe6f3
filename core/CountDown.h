#pragma once

#include <atomic>

namespace larkvane {

// Takes one off a count that never goes below zero, however often a host calls; gives the count
// before. Module entries count their opens and objects their references with it.
template <typename Count> Count countDown(std::atomic<Count>& count) {
    Count seen = count.load(std::memory_order_acquire);
    while (seen > 0 && !count.compare_exchange_weak(seen, seen - 1, std::memory_order_acq_rel,
                                                    std::memory_order_acquire)) {
    }
    return seen;
}

} // namespace larkvane
