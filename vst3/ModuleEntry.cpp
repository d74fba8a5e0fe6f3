// The module's exported entries. Everything else in the module is hidden.

#include "PluginFactory.h"
#include "core/CountDown.h"

#include <atomic>

#if defined(_WIN32)
// The .def file names the exports.
#define LARKVANE_EXPORT extern "C"
#else
#define LARKVANE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

larkvane::PluginFactory factory;
// Hosts may enter and leave the module more than once; only an exit without an entry fails.
std::atomic<int> entries{0};

} // namespace

LARKVANE_EXPORT vst3::IPluginFactory* VST3_API GetPluginFactory() noexcept {
    factory.addRef();
    return &factory;
}

LARKVANE_EXPORT bool ModuleEntry(void*) noexcept {
    entries.fetch_add(1, std::memory_order_relaxed);
    return true;
}

LARKVANE_EXPORT bool ModuleExit() noexcept {
    return larkvane::countDown(entries) > 0;
}
