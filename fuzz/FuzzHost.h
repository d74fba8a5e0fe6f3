#pragma once

// The host side of every fuzz target: the module is loaded like a DAW loads it, through the one
// loader, and each call goes through the descriptor. A broken invariant aborts with a message,
// which libFuzzer reports as a crash and keeps the input that caused it.

#include "tools/host/PluginInstance.h"
#include "vst/AEffect.h"

#include <functional>

namespace fuzzhost {

[[noreturn]] void fail(const char* what);
inline void require(bool condition, const char* what) {
    if (!condition) {
        fail(what);
    }
}

using larkvane::host::Entry;

// VSTPluginMain of the module under test, and of the same module built without the two-lane path.
Entry moduleEntry();
Entry plainModuleEntry();

// A new instance from a module's VSTPluginMain, closed through effClose (which must answer 1).
class Instance : public larkvane::host::PluginInstance {
  public:
    explicit Instance(Entry entry = moduleEntry());
    ~Instance() override;
    // Sends effClose as a host does and opens a fresh instance in its place.
    void reopen();
};

// Runs one input's work on a thread that is new to the modules. Each instance draws its random
// seeds from the thread it is made on, so this makes every finding replay from the saved input
// alone, whatever ran before it. The thread is one worker for the whole run, with every loaded
// module's seed generator restarted before each input: a new thread per input would cost the
// sanitizers' per-thread memory each time, and a run of hours would grow without end.
void onFreshThread(const std::function<void()>& work);

} // namespace fuzzhost
