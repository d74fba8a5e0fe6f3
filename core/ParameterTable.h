#pragma once

#include "dsp/ParameterIndex.h"

#include <array>
#include <cstdint>

namespace larkvane {

struct ParameterInfo {
    ParameterIndex index;
    const char* name;
    const char* label;
    float defaultValue;
};

// One row per parameter in index order; names fit the 8 characters every format allows. Every
// value is a plain number from 0 to 1, so no parameter has a unit.
constexpr std::array<ParameterInfo, kParameterCount> kParameterTable = {{
    {kCompres, "Compres", "", 0.6f},
    {kPresnce, "Presnce", "", 0.8f},
    {kHigh, "High", "", 0.7f},
    {kMid, "Mid", "", 0.5f},
    {kLow, "Low", "", 0.7f},
    {kSub, "Sub", "", 0.4f},
    {kHSpeakr, "HSpeakr", "", 0.8f},
    {kLSpeakr, "LSpeakr", "", 0.4f},
    {kSpeed, "Speed", "", 0.8f},
    {kOutput, "Output", "", 0.8f},
}};

constexpr bool rowsInIndexOrder() {
    for (int i = 0; i < kParameterCount; ++i) {
        if (kParameterTable[i].index != i) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInIndexOrder(), "the table is looked up by index");

constexpr bool isValidParameterIndex(int32_t index) {
    return index >= 0 && index < kParameterCount;
}

// The row of a parameter, or null for an index outside 0 to 9.
constexpr const ParameterInfo* findParameter(int32_t index) {
    return isValidParameterIndex(index) ? &kParameterTable[index] : nullptr;
}

} // namespace larkvane
