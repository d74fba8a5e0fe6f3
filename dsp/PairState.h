#pragma once

// The block's working copy of both channels' memories, left and right side by side, and the
// block's constants in the same two-lane form.

#include "BlockCoefficients.h"
#include "Cabinet.h"
#include "CompressorStages.h"
#include "EngineState.h"
#include "PairMath.h"

#include <algorithm>

namespace larkvane {

struct PairCoefficients {
    Pair sectionCoef[kSectionsPerStage];
    Pair sectionRest[kSectionsPerStage]; // 1 - c
    Pair bandGain[kBandCount];
    Pair threshold;
    Pair recoveryOffset; // threshold + 1.1
    Pair one;
    Pair speedScale;
    Pair speedLimit; // speedScale + speedScale
    Pair lowCoef;
    Pair lowRest;
    Pair lowInverse;
    Pair highCoef;
    Pair highRest;
    Pair outputGain;
    int stages;
    int lowPoles;
    int highPoles;
    int cabinetHalf; // poles of a frame's first cabinet half
};

// The same roundings as the plain path makes in every frame, made once.
inline PairCoefficients makePairCoefficients(const BlockCoefficients& k) {
    PairCoefficients p;
    double c = k.stageCoef;
    for (int section = 0; section < kSectionsPerStage; ++section) {
        if (section > 0) {
            c = c * kSectionRatio;
        }
        p.sectionCoef[section] = splat(c);
        p.sectionRest[section] = splat(1.0 - c);
    }
    for (int band = 0; band < kBandCount; ++band) {
        p.bandGain[band] = splat(k.bandGain[band]);
    }
    p.threshold = splat(k.threshold);
    p.recoveryOffset = splat(k.threshold + 1.1);
    p.one = splat(1.0);
    p.speedScale = splat(k.speedScale);
    p.speedLimit = splat(k.speedScale + k.speedScale);
    p.lowCoef = splat(k.lowCoef);
    p.lowRest = splat(1.0 - k.lowCoef);
    p.lowInverse = splat(1.0 / k.lowPoles);
    p.highCoef = splat(k.highCoef);
    p.highRest = splat(1.0 - k.highCoef);
    p.outputGain = splat(k.outputGain);
    p.stages = std::max(0, std::min<int>(k.stageCount, kMaxStages));
    p.lowPoles = poleCount(k.lowPoles);
    p.highPoles = poleCount(k.highPoles);
    p.cabinetHalf = (p.lowPoles + p.highPoles + 1) / 2;
    return p;
}

// The clamp bounds the fast path compares with minpd and maxpd (see PairMath.h).
inline bool boundsSuitTwoLanes(const BlockCoefficients& k) {
    const double bounds[] = {k.threshold, k.speedScale, k.speedScale + k.speedScale};
    return std::all_of(std::begin(bounds), std::end(bounds),
                       [](double b) { return b == b && b != 0.0; });
}

struct alignas(16) PairState {
    Pair stageA[kMaxStages][kSectionsPerStage];
    Pair stageB[kMaxStages][kSectionsPerStage];
    Pair lowCutA[kPoleTableSize];
    Pair lowCutB[kPoleTableSize];
    Pair highCutA[kPoleTableSize];
    Pair highCutB[kPoleTableSize];
    Pair compGain;
    Pair compRate;
};

// Only the rows and poles the block runs are copied; the others keep their values in place.
inline void copyRows(Pair* to, const double* left, const double* right, int count) {
    for (int i = 0; i < count; ++i) {
        to[i] = pairOf(left[i], right[i]);
    }
}

inline void copyRowsBack(const Pair* from, double* left, double* right, int count) {
    for (int i = 0; i < count; ++i) {
        _mm_storel_pd(&left[i], from[i].v);
        _mm_storeh_pd(&right[i], from[i].v);
    }
}

inline void loadPairState(PairState& to, const EngineState& from, const PairCoefficients& p) {
    const ChannelState& l = from.left;
    const ChannelState& r = from.right;
    for (int s = 0; s < p.stages; ++s) {
        copyRows(to.stageA[s], l.stageA[s], r.stageA[s], kSectionsPerStage);
        copyRows(to.stageB[s], l.stageB[s], r.stageB[s], kSectionsPerStage);
    }
    copyRows(to.lowCutA, l.lowCutA, r.lowCutA, p.lowPoles);
    copyRows(to.lowCutB, l.lowCutB, r.lowCutB, p.lowPoles);
    copyRows(to.highCutA, l.highCutA, r.highCutA, p.highPoles);
    copyRows(to.highCutB, l.highCutB, r.highCutB, p.highPoles);
    to.compGain = pairOf(l.compGain, r.compGain);
    to.compRate = pairOf(l.compRate, r.compRate);
}

inline void storePairState(const PairState& from, EngineState& to, const PairCoefficients& p) {
    ChannelState& l = to.left;
    ChannelState& r = to.right;
    for (int s = 0; s < p.stages; ++s) {
        copyRowsBack(from.stageA[s], l.stageA[s], r.stageA[s], kSectionsPerStage);
        copyRowsBack(from.stageB[s], l.stageB[s], r.stageB[s], kSectionsPerStage);
    }
    copyRowsBack(from.lowCutA, l.lowCutA, r.lowCutA, p.lowPoles);
    copyRowsBack(from.lowCutB, l.lowCutB, r.lowCutB, p.lowPoles);
    copyRowsBack(from.highCutA, l.highCutA, r.highCutA, p.highPoles);
    copyRowsBack(from.highCutB, l.highCutB, r.highCutB, p.highPoles);
    copyRowsBack(&from.compGain, &l.compGain, &r.compGain, 1);
    copyRowsBack(&from.compRate, &l.compRate, &r.compRate, 1);
}

} // namespace larkvane
