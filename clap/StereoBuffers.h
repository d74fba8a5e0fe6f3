#pragma once

#include "ClapAbi.h"

#include <cstdint>

namespace larkvane {

// The first input and output port's two channels, when the host handed over all four in one
// sample size: 64 bits when both ports carry them, else 32.
struct StereoBuffers {
    const float* inputs32[2] = {nullptr, nullptr};
    float* outputs32[2] = {nullptr, nullptr};
    const double* inputs64[2] = {nullptr, nullptr};
    double* outputs64[2] = {nullptr, nullptr};
    bool is64 = false;
    bool usable = false;
};

StereoBuffers stereoBuffers(const clap::Process& process) noexcept;

} // namespace larkvane
