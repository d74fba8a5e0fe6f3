#pragma once

#include "PortedPlugin.h"

#include <array>
#include <cstdint>

namespace larkvane {

// What a host shows for the audio. Formats that name each channel (LV2, LADSPA) take a name, and
// LV2 a symbol, per port in the layout's order; formats that group the channels into one stereo
// port or bus each way (VST3, CLAP) take the bus names.
struct AudioPortName {
    PluginPort port;
    const char* symbol;
    const char* name;
};

constexpr std::array<AudioPortName, kPortFirstControl> kAudioPortNames = {{
    {kPortInputLeft, "in_l", "In L"},
    {kPortInputRight, "in_r", "In R"},
    {kPortOutputLeft, "out_l", "Out L"},
    {kPortOutputRight, "out_r", "Out R"},
}};

constexpr bool audioPortsInLayoutOrder() {
    for (uint32_t i = 0; i < kAudioPortNames.size(); ++i) {
        if (kAudioPortNames[i].port != i) {
            return false;
        }
    }
    return true;
}
static_assert(audioPortsInLayoutOrder(), "the names are looked up by port");

constexpr bool isAudioInput(PluginPort port) {
    return port == kPortInputLeft || port == kPortInputRight;
}

constexpr const char* kInputBusName = "Stereo In";
constexpr const char* kOutputBusName = "Stereo Out";

constexpr const char* busName(bool isInput) {
    return isInput ? kInputBusName : kOutputBusName;
}

} // namespace larkvane
