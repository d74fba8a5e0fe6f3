#pragma once

// Per-thread state (the random generator, the instance count that seeds it) starts afresh on a
// new thread, so a check that needs the first instance of its thread runs on one of its own.

#include <gtest/gtest.h>

#include <exception>
#include <thread>

namespace larkvane::test {

// Runs `work` on a new thread and waits for it; what it throws is a test failure here, not the
// end of the process.
template <typename Work> void onFreshThread(Work work) {
    std::thread([&] {
        try {
            work();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }).join();
}

} // namespace larkvane::test
