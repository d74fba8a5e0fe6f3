#include "dsp/BlockCoefficients.h"
#include "plugin/ParameterTable.h"

#include <gtest/gtest.h>

namespace larkvane {
namespace {

ParameterValues defaults() {
    ParameterValues v;
    for (int i = 0; i < kParameterCount; ++i) {
        v[i] = kParameterTable[i].defaultValue;
    }
    return v;
}

TEST(BlockSetup, DefaultsAt44100) {
    const BlockCoefficients k = makeBlockCoefficients(defaults(), 44100.0f);
    EXPECT_EQ(k.rateScale, 1.0);
    EXPECT_EQ(k.stageCount, 4);
    EXPECT_EQ(k.threshold, 0.7083999768257137);
    EXPECT_EQ(k.stageCoef, 0.9);
    EXPECT_EQ(k.speedScale, 164.0000021457672);
    EXPECT_EQ(k.bandGain[4], 1.0);
    EXPECT_NEAR(k.lowPoles, 3.81920005, 1e-8);
    EXPECT_NEAR(k.highPoles, 28.60000038, 1e-8);
}

} // namespace
} // namespace larkvane
