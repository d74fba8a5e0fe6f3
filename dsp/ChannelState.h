#pragma once

#include "EngineLimits.h"

namespace larkvane {

// Every memory of one channel. Nothing here is ever reset after construction.
struct ChannelState {
    double stageA[kMaxStages][kSectionsPerStage];
    double stageB[kMaxStages][kSectionsPerStage];
    double highCutA[kPoleTableSize];
    double highCutB[kPoleTableSize];
    double lowCutA[kPoleTableSize];
    double lowCutB[kPoleTableSize];
    double compGain;
    double compRate;
};

void resetChannelState(ChannelState& state);

} // namespace larkvane
