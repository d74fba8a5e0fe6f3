#pragma once

#include <string>

namespace larkvane::render {

// What SIGINT, SIGTERM and SIGHUP do while the tool writes files: every temporary file in
// flight is removed, one line on standard error says what was finished and what was discarded,
// and the process ends by the signal, as the shells expect (status 128 + n). A signal the
// process inherited as ignored stays ignored, so `nohup` works.
//
// Everything here may run on any thread at once.

// Installs the handlers once; later calls do nothing.
void handleInterruptions();

// Creates a temporary file from a mkstemp `pattern` (its name returned in `pattern`) and
// registers it for removal as one step no signal can split. `target` is the name the message
// gives it (none when empty). Returns the descriptor and the registration (for forgetTemporary), or
// -1 with errno set.
struct WatchedTemporary {
    int fd = -1;
    int slot = -1; // -1: the name was too long to register (the file is still made)
};
WatchedTemporary createWatchedTemporary(std::string& pattern, const std::string& target);

// Renames a registered temporary file over its target and counts it finished, as one step no
// signal can split; with `keepExisting`, an existing target fails it with EEXIST. Returns 0, or
// -1 with errno set.
int renameWatchedTemporary(int slot, const std::string& temp, const std::string& target,
                           bool keepExisting = false);

// The temporary file is gone (removed): nothing for a signal to do.
void forgetTemporary(int slot);

// The number of outputs this run will finish, for the message; resets the count finished.
void planOutputs(int count);

// A point where a signal could come. The tests set the hook to raise one at the N-th step;
// it is null otherwise.
extern void (*interruptionStepHook)();
inline void interruptionStep() {
    if (interruptionStepHook != nullptr) {
        interruptionStepHook();
    }
}

} // namespace larkvane::render
