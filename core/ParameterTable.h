#pragma once

#include "dsp/ParameterIndex.h"

#include <array>
#include <cstdint>

namespace larkvane {

struct ParameterInfo {
    ParameterIndex index;
    const char* name;
    const char* label; // the VST 2.4 label, which is the unit
    float defaultValue;
    const char* symbol; // the LV2 port symbol and the renderer's --set name
    float minimum;
    float maximum;
    const char* unit;
};

// One row per parameter in index order; names fit the 8 characters every format allows. Every
// value is a plain number from 0 to 1, so no parameter has a unit.
constexpr std::array<ParameterInfo, kParameterCount> kParameterTable = {{
    {kCompres, "Compres", "", 0.6f, "compres", 0.0f, 1.0f, ""},
    {kPresnce, "Presnce", "", 0.8f, "presnce", 0.0f, 1.0f, ""},
    {kHigh, "High", "", 0.7f, "high", 0.0f, 1.0f, ""},
    {kMid, "Mid", "", 0.5f, "mid", 0.0f, 1.0f, ""},
    {kLow, "Low", "", 0.7f, "low", 0.0f, 1.0f, ""},
    {kSub, "Sub", "", 0.4f, "sub", 0.0f, 1.0f, ""},
    {kHSpeakr, "HSpeakr", "", 0.8f, "hspeakr", 0.0f, 1.0f, ""},
    {kLSpeakr, "LSpeakr", "", 0.4f, "lspeakr", 0.0f, 1.0f, ""},
    {kSpeed, "Speed", "", 0.8f, "speed", 0.0f, 1.0f, ""},
    {kOutput, "Output", "", 0.8f, "output", 0.0f, 1.0f, ""},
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

// Symbols are the names in lower case: the renderer has always accepted a name in any case.
constexpr bool symbolsAreLowerCaseNames() {
    for (const ParameterInfo& row : kParameterTable) {
        const char* n = row.name;
        const char* s = row.symbol;
        for (; *n != '\0'; ++n, ++s) {
            const char lower = *n >= 'A' && *n <= 'Z' ? static_cast<char>(*n - 'A' + 'a') : *n;
            if (*s != lower) {
                return false;
            }
        }
        if (*s != '\0') {
            return false;
        }
    }
    return true;
}
static_assert(symbolsAreLowerCaseNames(), "a symbol is its name in lower case");

constexpr bool defaultsWithinRange() {
    for (const ParameterInfo& row : kParameterTable) {
        if (!(row.minimum <= row.defaultValue && row.defaultValue <= row.maximum)) {
            return false;
        }
    }
    return true;
}
static_assert(defaultsWithinRange(), "every default lies in its range");

// Formats with a normalised value of their own (VST3) can take it as the value itself.
constexpr bool everyRangeIsZeroToOne() {
    for (const ParameterInfo& row : kParameterTable) {
        if (row.minimum != 0.0f || row.maximum != 1.0f) {
            return false;
        }
    }
    return true;
}

constexpr bool isValidParameterIndex(int32_t index) {
    return index >= 0 && index < kParameterCount;
}

// The row of the parameter a format's unsigned id names (the ids are the indices), or null.
constexpr const ParameterInfo* findParameterById(uint32_t id) {
    return id < static_cast<uint32_t>(kParameterCount) ? &kParameterTable[id] : nullptr;
}

// The row of a parameter, or null for an index outside 0 to 9.
constexpr const ParameterInfo* findParameter(int32_t index) {
    return isValidParameterIndex(index) ? &kParameterTable[index] : nullptr;
}

} // namespace larkvane
