// The module's one export, clap_entry, and the factory behind it. Everything else is hidden.

#include "ClapAbi.h"
#include "ClapPlugin.h"
#include "core/CountDown.h"
#include "core/HostText.h"
#include "core/PluginIdentity.h"

#include <atomic>

namespace larkvane {

namespace {

constexpr const char* kFeatures[] = {"audio-effect", "distortion", "stereo", nullptr};

constexpr clap::PluginDescriptor kDescriptor = {
    clap::kVersion,
    kClapId,
    kPluginName,
    kVendorName,
    "",
    "",
    "",
    kVersionText,
    "Stereo guitar amplifier and speaker cabinet",
    kFeatures,
};

// A host may init and deinit more than once, even nested; the factory answers only while at
// least one init is open.
std::atomic<int> openInits{0};

bool entryInit(const char*) {
    openInits.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void entryDeinit() {
    countDown(openInits);
}

bool entryIsOpen() {
    return openInits.load(std::memory_order_acquire) > 0;
}

uint32_t pluginCount(const clap::PluginFactory*) {
    return entryIsOpen() ? 1 : 0;
}

const clap::PluginDescriptor* pluginDescriptor(const clap::PluginFactory*, uint32_t index) {
    return entryIsOpen() && index == 0 ? &kDescriptor : nullptr;
}

const clap::Plugin* createPlugin(const clap::PluginFactory*, const clap::Host* host,
                                 const char* pluginId) {
    if (!entryIsOpen() || host == nullptr || !sameText(pluginId, kClapId)) {
        return nullptr;
    }
    return createClapPlugin(&kDescriptor, host);
}

constexpr clap::PluginFactory kFactory = {pluginCount, pluginDescriptor, createPlugin};

const void* entryGetFactory(const char* factoryId) {
    return entryIsOpen() && sameText(factoryId, clap::kPluginFactoryId) ? &kFactory : nullptr;
}

} // namespace

} // namespace larkvane

#if defined(_WIN32)
// The .def file names the export.
extern "C" const clap::PluginEntry clap_entry;
#else
extern "C" __attribute__((visibility("default"))) const clap::PluginEntry clap_entry;
#endif
extern "C" const clap::PluginEntry clap_entry = {clap::kVersion, larkvane::entryInit,
                                                 larkvane::entryDeinit, larkvane::entryGetFactory};
