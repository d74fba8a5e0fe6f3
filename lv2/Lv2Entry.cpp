// The LV2 module's one export: the descriptor that maps LV2's calls onto a PortedPlugin.

#include "core/HostDouble.h"
#include "core/PluginIdentity.h"
#include "core/PortedPlugin.h"
#include "core/ZeroFilledInstance.h"

#include <lv2/core/lv2.h>

namespace larkvane::lv2 {

namespace {

LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const*) noexcept {
    return newZeroFilledInstance<PortedPlugin>(floatFromHostDouble(sampleRate));
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) noexcept {
    static_cast<PortedPlugin*>(instance)->connectPort(port, data);
}

void run(LV2_Handle instance, uint32_t frames) noexcept {
    static_cast<PortedPlugin*>(instance)->run(frames);
}

void cleanup(LV2_Handle instance) noexcept {
    deleteZeroFilledInstance(static_cast<PortedPlugin*>(instance));
}

const void* extensionData(const char*) noexcept {
    return nullptr;
}

// activate and deactivate change nothing: like the VST instance, Larkvane resets nothing once made.
const LV2_Descriptor kDescriptor = {
    kLv2Uri, instantiate, connectPort, nullptr, run, nullptr, cleanup, extensionData,
};

} // namespace

} // namespace larkvane::lv2

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &larkvane::lv2::kDescriptor : nullptr;
}
