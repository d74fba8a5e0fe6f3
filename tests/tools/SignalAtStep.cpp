// Linked into a copy of the renderer for the interruption tests: LARKVANE_SIGNAL_AT_STEP=N
// raises LARKVANE_SIGNAL (a number, SIGINT by default) at the N-th point where a signal could
// come, so every point can be tried in turn, whatever the timing.

#include "tools/render/Interruption.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace {

long stepToSignal = 0;
int signalToRaise = SIGINT;
std::atomic<long> steps{0};

void countStep() {
    if (steps.fetch_add(1) + 1 == stepToSignal) {
        raise(signalToRaise);
    }
}

[[maybe_unused]] const bool hooked = [] {
    if (const char* at = std::getenv("LARKVANE_SIGNAL_AT_STEP")) {
        stepToSignal = std::atol(at);
        if (const char* number = std::getenv("LARKVANE_SIGNAL")) {
            signalToRaise = std::atoi(number);
        }
        larkvane::render::interruptionStepHook = countStep;
    }
    return true;
}();

} // namespace
