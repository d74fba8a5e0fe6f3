/*
 * Exports, under the name that kThreadRestartEntry holds, a C function restarting the calling
 * thread's generator.
 */
#include "ThreadRestart.h"
#include "dsp/RandomSeed.h"

extern "C" __attribute__((visibility("default"))) void larkvane_fuzz_restart_thread() {
    larkvane::restartThreadGenerator();
}
