/*
 * Loads the two builds of the module once each and hands out their entry points, from which an
 * Instance is made. An Instance checks the answer to effClose both in reopen() and on destruction,
 * and a wrong answer ends in fail(), which aborts. Making the first Instance loads both builds,
 * because sourceOf() calls plainModuleEntry() to tell which path belongs to the entry.
 */
#include "FuzzHost.h"

#include "tools/host/Module.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace fuzzhost {

namespace {

using larkvane::host::FailurePolicy;
using larkvane::host::Module;

const std::string& modulePath() {
    static const std::string path =
        larkvane::host::moduleFromEnvironment("LARKVANE_FUZZ_MODULE", LARKVANE_FUZZ_MODULE_PATH);
    return path;
}

const std::string& plainModulePath() {
    static const std::string path = larkvane::host::moduleFromEnvironment(
        "LARKVANE_FUZZ_PLAIN_MODULE", LARKVANE_FUZZ_PLAIN_MODULE_PATH);
    return path;
}

Entry vstPluginMainOf(const Module& module) {
    if (module.vstPluginMain() == nullptr) {
        std::fprintf(stderr, "%s exports no VSTPluginMain\n", module.path().c_str());
        std::abort();
    }
    return module.vstPluginMain();
}

const std::string& sourceOf(Entry entry) {
    return entry == plainModuleEntry() ? plainModulePath() : modulePath();
}

} // namespace

void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// The modules stay loaded for the whole run, as in a host: libFuzzer reads their coverage
// counters up to the very end.
Entry moduleEntry() {
    // The pointer is never deleted, so no Module destructor runs at exit. The static makes the
    // load happen once, even if first calls come from several threads.
    static const Module* const module = new Module(modulePath(), FailurePolicy::abort);
    return vstPluginMainOf(*module);
}

Entry plainModuleEntry() {
    static const Module* const module = new Module(plainModulePath(), FailurePolicy::abort);
    return vstPluginMainOf(*module);
}

Instance::Instance(Entry entry)
    : PluginInstance(entry, larkvane::host::answerVersionOnly, FailurePolicy::abort,
                     sourceOf(entry)) {}

Instance::~Instance() {
    require(close() == 1, "effClose did not answer 1");
}

void Instance::reopen() {
    require(close() == 1, "effClose did not answer 1");
    PluginInstance::reopen();
}

// Joining before returning keeps whatever the work refers to alive until it ends. An exception
// that leaves the work ends the process through std::terminate.
void onFreshThread(const std::function<void()>& work) {
    std::thread(work).join();
}

} // namespace fuzzhost

// A module's coverage counters count only if it is loaded before the first input runs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fuzzhost::Instance twoLane;
    const fuzzhost::Instance plain(fuzzhost::plainModuleEntry());
    return 0;
}
