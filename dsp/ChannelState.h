#pragma once

#include "EngineLimits.h"

namespace larkvane {

// Every memory of one channel, in one lane type: a double for one channel on the plain path, two
// lanes for both channels side by side in the two-lane path's working copy. Nothing here is ever
// reset after construction.
template <typename Lane> struct ChannelMemories {
    Lane stageA[kMaxStages][kSectionsPerStage];
    Lane stageB[kMaxStages][kSectionsPerStage];
    Lane highCutA[kPoleTableSize];
    Lane highCutB[kPoleTableSize];
    Lane lowCutA[kPoleTableSize];
    Lane lowCutB[kPoleTableSize];
    Lane compGain;
    Lane compRate;
};

using ChannelState = ChannelMemories<double>;

void resetChannelState(ChannelState& state);

} // namespace larkvane
