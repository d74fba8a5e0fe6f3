#pragma once

#include "dsp/EngineLimits.h"

#include <array>

namespace larkvane {

struct ParameterInfo {
    const char* name;
    float defaultValue;
};

// One row per parameter in index order; names fit the host's 8-character limit.
constexpr std::array<ParameterInfo, kParameterCount> kParameterTable = {{
    {"Compres", 0.6f},
    {"Presnce", 0.8f},
    {"High", 0.7f},
    {"Mid", 0.5f},
    {"Low", 0.7f},
    {"Sub", 0.4f},
    {"HSpeakr", 0.8f},
    {"LSpeakr", 0.4f},
    {"Speed", 0.8f},
    {"Output", 0.8f},
}};

} // namespace larkvane
