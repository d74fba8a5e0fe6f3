/*
 * Loads the module on the first request for its entry, gives that same entry to every instance,
 * and has each instance opened by its constructor before a test can use it.
 */
#include "ModuleInstance.h"

#include "tools/host/Module.h"

namespace robust {

namespace {

using larkvane::host::FailurePolicy;

// The path is complete before moduleEntry's module is built, so at exit it is destroyed after the
// module.
const std::string& modulePath() {
    static const std::string path =
        larkvane::host::moduleFromEnvironment("LARKVANE_MODULE", LARKVANE_MODULE_PATH);
    return path;
}

} // namespace

Entry moduleEntry() {
    // Closed again at exit, so a leak checker sees only what the plug-in itself kept.
    static const larkvane::host::Module module(modulePath(), FailurePolicy::abort);
    if (module.vstPluginMain() == nullptr) {
        larkvane::host::fail(FailurePolicy::abort, modulePath() + " exports no VSTPluginMain");
    }
    return module.vstPluginMain();
}

// The base is built first, so effOpen goes to an effect that already exists.
ModuleInstance::ModuleInstance()
    : PluginInstance(moduleEntry(), larkvane::host::answerVersionOnly, FailurePolicy::abort,
                     modulePath()) {
    dispatch(vst::effOpen);
}

void ModuleInstance::setSampleRate(float rate) const {
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, rate);
}

} // namespace robust
