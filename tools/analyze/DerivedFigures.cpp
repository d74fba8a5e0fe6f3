/*
 * Takes a setting's figures from the engine's own block coefficients, so a report cannot drift
 * from the engine through a second formula kept here.
 */
#include "DerivedFigures.h"

#include "dsp/BlockCoefficients.h"
#include "dsp/Cabinet.h"

#include <algorithm>

namespace larkvane::analyze {

DerivedFigures deriveFigures(const ParameterValues& values, float sampleRate) {
    const BlockCoefficients k = makeBlockCoefficients(values, sampleRate);
    DerivedFigures figures;
    figures.sampleRate = usableSampleRate(sampleRate);
    // Limited to 0 through kMaxStages, whatever the coefficients hold.
    figures.stages = std::clamp<int>(k.stageCount, 0, kMaxStages);
    figures.threshold = k.threshold;
    figures.lowCutPoles = poleCount(k.lowPoles);
    figures.highCutPoles = poleCount(k.highPoles);
    return figures;
}

} // namespace larkvane::analyze
