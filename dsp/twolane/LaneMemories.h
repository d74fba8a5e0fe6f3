#pragma once

// The block's working copy of both channels' memories, left and right side by side in the one
// layout of ChannelMemories, and how it is loaded and stored.

#include "LaneCoefficients.h"
#include "Lanes.h"
#include "dsp/ChannelState.h"
#include "dsp/EngineState.h"

namespace larkvane::twolane {

using LaneMemories = ChannelMemories<Lanes>;

// Only the rows and poles the block runs are copied; the others keep their values in place.
inline void copyRows(Lanes* to, const double* left, const double* right, int count) {
    for (int i = 0; i < count; ++i) {
        to[i] = lanesOf(left[i], right[i]);
    }
}

inline void copyRowsBack(const Lanes* from, double* left, double* right, int count) {
    for (int i = 0; i < count; ++i) {
        _mm_storel_pd(&left[i], from[i].v);
        _mm_storeh_pd(&right[i], from[i].v);
    }
}

// Hands copy(lanes, left, right, count) every row and pole the block runs, and the gain states.
template <typename Memories, typename Channel, typename Copy>
void forEachRunRow(Memories& lanes, Channel& l, Channel& r, const LaneCoefficients& p, Copy copy) {
    for (int s = 0; s < p.stages; ++s) {
        copy(lanes.stageA[s], l.stageA[s], r.stageA[s], kSectionsPerStage);
        copy(lanes.stageB[s], l.stageB[s], r.stageB[s], kSectionsPerStage);
    }
    copy(lanes.lowCutA, l.lowCutA, r.lowCutA, p.lowPoles);
    copy(lanes.lowCutB, l.lowCutB, r.lowCutB, p.lowPoles);
    copy(lanes.highCutA, l.highCutA, r.highCutA, p.highPoles);
    copy(lanes.highCutB, l.highCutB, r.highCutB, p.highPoles);
    copy(&lanes.compGain, &l.compGain, &r.compGain, 1);
    copy(&lanes.compRate, &l.compRate, &r.compRate, 1);
}

inline void loadMemories(LaneMemories& to, const EngineState& from, const LaneCoefficients& p) {
    forEachRunRow(to, from.left, from.right, p, copyRows);
}

inline void storeMemories(const LaneMemories& from, EngineState& to, const LaneCoefficients& p) {
    forEachRunRow(from, to.left, to.right, p, copyRowsBack);
}

} // namespace larkvane::twolane
