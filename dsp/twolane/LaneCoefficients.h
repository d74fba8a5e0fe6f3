#pragma once

// The block's constants in two-lane form, with the roundings the plain path makes in every frame
// made once.

#include "Lanes.h"
#include "dsp/BlockCoefficients.h"
#include "dsp/Cabinet.h"
#include "dsp/CompressorStages.h"

#include <algorithm>

namespace larkvane::twolane {

struct LaneCoefficients {
    Lanes sectionCoef[kSectionsPerStage];
    Lanes sectionRest[kSectionsPerStage]; // 1 - c
    Lanes bandGain[kBandCount];
    Lanes threshold;
    Lanes recoveryOffset; // threshold + 1.1, the plain path's gain recovery (CompressorStages.h)
    Lanes one;
    Lanes speedScale;
    Lanes speedLimit; // speedScale + speedScale
    Lanes lowCoef;
    Lanes lowRest;
    Lanes lowInverse;
    Lanes highCoef;
    Lanes highRest;
    Lanes outputGain;
    int stages;
    int lowPoles;
    int highPoles;
    int cabinetHalf; // poles of a frame's first cabinet half
};

inline LaneCoefficients makeLaneCoefficients(const BlockCoefficients& k) {
    LaneCoefficients p;
    double c = k.stageCoef;
    // The section coefficients form a running product, rounded at each step: stageCoef, then
    // stageCoef * ratio, then that times the ratio again. Computing the power directly could
    // change the last bits.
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
    // The same double operation as the plain path's (threshold + 1.1), so both recover alike.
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
    // Held within 0..kMaxStages because forEachRunRow indexes the stage rows with it; a count of
    // -1 becomes 0 and copies no stage.
    p.stages = std::max(0, std::min<int>(k.stageCount, kMaxStages));
    p.lowPoles = poleCount(k.lowPoles);
    p.highPoles = poleCount(k.highPoles);
    // The added 1 gives an odd pole to the first half: 3 low and 4 high poles make 4, leaving 3.
    p.cabinetHalf = (p.lowPoles + p.highPoles + 1) / 2;
    return p;
}

} // namespace larkvane::twolane
