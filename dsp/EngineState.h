#pragma once

#include "BlockCoefficients.h"
#include "ChannelState.h"

#include <cstdint>

namespace larkvane {

// Everything the engine carries from one processing call to the next.
struct EngineState {
    ChannelState left;
    ChannelState right;
    uint32_t rngL;
    uint32_t rngR;
    SetupPowers powers;
};

// Zeroed memories, compressor states at rest, random states seeded from seedRandomState().
void initEngineState(EngineState& state);

} // namespace larkvane
