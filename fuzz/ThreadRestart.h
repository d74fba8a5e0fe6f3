#pragma once

// The one entry every module built for fuzzing exports beside its format's own: it restarts the
// calling thread's seed generator, so that a target replaying each input on one reused thread
// gives the module the thread of a first instance, as a new thread would.

namespace fuzzhost {

constexpr const char* kThreadRestartEntry = "larkvane_fuzz_restart_thread";
using ThreadRestart = void (*)();

} // namespace fuzzhost
