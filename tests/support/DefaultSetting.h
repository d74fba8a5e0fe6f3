#pragma once

#include "core/ParameterTable.h"
#include "dsp/ParameterIndex.h"

namespace larkvane::test {

// What a fresh instance holds, from the table the plug-in itself reads.
inline ParameterValues defaultSetting() {
    ParameterValues v{};
    for (int i = 0; i < kParameterCount; ++i) {
        v[i] = kParameterTable[i].defaultValue;
    }
    return v;
}

inline ParameterValues withParameter(ParameterValues v, int index, float value) {
    v[index] = value;
    return v;
}

} // namespace larkvane::test
