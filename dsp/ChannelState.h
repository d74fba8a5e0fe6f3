#pragma once

#include "EngineLimits.h"
#include "math/Sine.h"

namespace larkvane {

// Every memory of one channel, in one lane type: a double for one channel on the plain path, two
// lanes for both channels side by side in the two-lane path's working copy. Only the signal moves
// them: no call of the host's clears them, and an engine restarted gets back the state it started
// from (resetChannelState below makes that state for one channel).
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

// One channel on the plain path, with the memo of its saturator's sin, which both paths keep
// alike.
struct ChannelState : ChannelMemories<double> {
    math::SineMemo sine;
};

void resetChannelState(ChannelState& state);

} // namespace larkvane
