/*
 * Gives both channels, their random states and the cached powers their starting values.
 */
#include "EngineState.h"

#include "RandomSeed.h"

namespace larkvane {

void resetChannelState(ChannelState& state) {
    state = ChannelState{};
    state.compGain = 1.0;
    // The gain computer divides by this, so zero won't do.
    state.compRate = 100.0;
}

void initEngineState(EngineState& state) {
    resetChannelState(state.left);
    resetChannelState(state.right);
    state.rngL = seedRandomState();
    state.rngR = seedRandomState();
    state.powers = SetupPowers{};
}

} // namespace larkvane
