// The LADSPA module's one export: the descriptor that maps LADSPA's calls onto a PortedPlugin.

#include "core/HostDouble.h"
#include "core/ParameterTable.h"
#include "core/PluginIdentity.h"
#include "core/PortNames.h"
#include "core/PortedPlugin.h"
#include "core/ZeroFilledInstance.h"

#include <ladspa.h>

namespace larkvane::ladspa {

namespace {

// A default hint can only name the bounds, a quarter, the middle or three quarters of the range:
// each control gets the one nearest its default (0.6 reads as the middle, 0.8 as three quarters).
constexpr LADSPA_PortRangeHintDescriptor nearestDefaultHint(const ParameterInfo& row) {
    const float value = (row.defaultValue - row.minimum) / (row.maximum - row.minimum);
    struct Hint {
        float value;
        LADSPA_PortRangeHintDescriptor hint;
    };
    constexpr Hint kHints[] = {
        {0.0f, LADSPA_HINT_DEFAULT_MINIMUM}, {0.25f, LADSPA_HINT_DEFAULT_LOW},
        {0.5f, LADSPA_HINT_DEFAULT_MIDDLE},  {0.75f, LADSPA_HINT_DEFAULT_HIGH},
        {1.0f, LADSPA_HINT_DEFAULT_MAXIMUM},
    };
    const auto distance = [value](float to) { return value > to ? value - to : to - value; };
    Hint best = kHints[0];
    for (const Hint& hint : kHints) {
        if (distance(hint.value) < distance(best.value)) {
            best = hint;
        }
    }
    return best.hint;
}

struct PortTables {
    LADSPA_PortDescriptor descriptors[kPortCount];
    const char* names[kPortCount];
    LADSPA_PortRangeHint hints[kPortCount];
};

constexpr PortTables makePortTables() {
    PortTables tables{};
    for (const AudioPortName& audio : kAudioPortNames) {
        const uint32_t port = audio.port;
        tables.descriptors[port] =
            LADSPA_PORT_AUDIO | (isAudioInput(audio.port) ? LADSPA_PORT_INPUT : LADSPA_PORT_OUTPUT);
        tables.names[port] = audio.name;
        tables.hints[port] = {0, 0.0f, 0.0f};
    }
    for (int i = 0; i < kParameterCount; ++i) {
        const uint32_t port = kPortFirstControl + static_cast<uint32_t>(i);
        const ParameterInfo& row = kParameterTable[i];
        tables.descriptors[port] = LADSPA_PORT_CONTROL | LADSPA_PORT_INPUT;
        tables.names[port] = row.name;
        tables.hints[port] = {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE |
                                  nearestDefaultHint(row),
                              row.minimum, row.maximum};
    }
    return tables;
}

constexpr PortTables kPorts = makePortTables();

LADSPA_Handle instantiate(const LADSPA_Descriptor*, unsigned long sampleRate) noexcept {
    return newZeroFilledInstance<PortedPlugin>(
        floatFromHostDouble(static_cast<double>(sampleRate)));
}

void connectPort(LADSPA_Handle instance, unsigned long port, LADSPA_Data* data) noexcept {
    if (port < kPortCount) {
        static_cast<PortedPlugin*>(instance)->connectPort(static_cast<uint32_t>(port), data);
    }
}

void run(LADSPA_Handle instance, unsigned long frames) noexcept {
    static_cast<PortedPlugin*>(instance)->run(frames);
}

void cleanup(LADSPA_Handle instance) noexcept {
    deleteZeroFilledInstance(static_cast<PortedPlugin*>(instance));
}

// No activate or deactivate: like the VST instance, Larkvane resets nothing once made. No
// run_adding: the outputs are always replaced.
const LADSPA_Descriptor kDescriptor = {
    kLadspaUniqueId,
    kLadspaLabel,
    LADSPA_PROPERTY_HARD_RT_CAPABLE,
    kPluginName,
    kVendorName,
    "None",
    kPortCount,
    kPorts.descriptors,
    kPorts.names,
    kPorts.hints,
    nullptr,
    instantiate,
    connectPort,
    nullptr,
    run,
    nullptr,
    nullptr,
    nullptr,
    cleanup,
};

} // namespace

} // namespace larkvane::ladspa

extern "C" __attribute__((visibility("default"))) const LADSPA_Descriptor*
ladspa_descriptor(unsigned long index) {
    return index == 0 ? &larkvane::ladspa::kDescriptor : nullptr;
}
