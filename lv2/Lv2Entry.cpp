// The LV2 module's one export: the descriptor that maps LV2's calls onto a PortedPlugin.

#include "Lv2Identity.h"
#include "core/PortedPlugin.h"
#include "core/RateAsFloat.h"

#include <lv2/core/lv2.h>

#include <cstring>
#include <new>

namespace larkvane::lv2 {

namespace {

// Zero-filled storage, then construction, as the VST module makes its instance.
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const*) noexcept {
    void* storage = ::operator new(sizeof(PortedPlugin), std::nothrow);
    if (storage == nullptr) {
        return nullptr;
    }
    std::memset(storage, 0, sizeof(PortedPlugin));
    return new (storage) PortedPlugin(rateAsFloat(sampleRate));
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) noexcept {
    static_cast<PortedPlugin*>(instance)->connectPort(port, data);
}

void run(LV2_Handle instance, uint32_t frames) noexcept {
    static_cast<PortedPlugin*>(instance)->run(frames);
}

void cleanup(LV2_Handle instance) noexcept {
    PortedPlugin* plugin = static_cast<PortedPlugin*>(instance);
    plugin->~PortedPlugin();
    ::operator delete(plugin);
}

const void* extensionData(const char*) noexcept {
    return nullptr;
}

// activate and deactivate change nothing: like the VST instance, Larkvane resets nothing once made.
const LV2_Descriptor kDescriptor = {
    kPluginUri, instantiate, connectPort, nullptr, run, nullptr, cleanup, extensionData,
};

} // namespace

} // namespace larkvane::lv2

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &larkvane::lv2::kDescriptor : nullptr;
}
