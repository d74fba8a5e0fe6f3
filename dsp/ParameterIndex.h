#pragma once

#include "EngineLimits.h"

#include <array>

namespace larkvane {

enum ParameterIndex : int {
    kCompres = 0,
    kPresnce,
    kHigh,
    kMid,
    kLow,
    kSub,
    kHSpeakr,
    kLSpeakr,
    kSpeed,
    kOutput,
};

// The ten values one block is processed with, in index order.
using ParameterValues = std::array<float, kParameterCount>;

} // namespace larkvane
