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

// Hands copy(pairs, left, right, count) every row and pole the block runs, and the gain states.
template <typename Pairs, typename Channel, typename Copy>
void forEachRunRow(Pairs& pairs, Channel& l, Channel& r, const PairCoefficients& p, Copy copy) {
    for (int s = 0; s < p.stages; ++s) {
        copy(pairs.stageA[s], l.stageA[s], r.stageA[s], kSectionsPerStage);
        copy(pairs.stageB[s], l.stageB[s], r.stageB[s], kSectionsPerStage);
    }
    copy(pairs.lowCutA, l.lowCutA, r.lowCutA, p.lowPoles);
    copy(pairs.lowCutB, l.lowCutB, r.lowCutB, p.lowPoles);
    copy(pairs.highCutA, l.highCutA, r.highCutA, p.highPoles);
    copy(pairs.highCutB, l.highCutB, r.highCutB, p.highPoles);
    copy(&pairs.compGain, &l.compGain, &r.compGain, 1);
    copy(&pairs.compRate, &l.compRate, &r.compRate, 1);
}

inline void loadPairState(PairState& to, const EngineState& from, const PairCoefficients& p) {
    forEachRunRow(to, from.left, from.right, p, copyRows);
}

inline void storePairState(const PairState& from, EngineState& to, const PairCoefficients& p) {
    forEachRunRow(from, to.left, to.right, p, copyRowsBack);
}

} // namespace larkvane
