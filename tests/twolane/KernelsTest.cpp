#include "dsp/twolane/PathChoice.h"

#include <gtest/gtest.h>

#if LARKVANE_TWO_LANES
#include "dsp/Dither.h"
#include "dsp/twolane/Kernels.h"
#include "tests/support/BitView.h"

#include <cmath>
#include <limits>
#include <vector>

namespace larkvane {
namespace {

using test::bitsOf;

// Samples whose rounded floats cover every binary exponent a float has, both signs, zero,
// subnormal floats, values that round up into the next power, past the largest float, and
// infinities and NaN: the power of two must be what pow gives for each.
std::vector<double> samplesOfEveryExponent() {
    std::vector<double> samples = {0.0,
                                   -0.0,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(),
                                   3.4028234663852886e38,
                                   3.4028235677973366e38,
                                   1e39,
                                   1e-50,
                                   4.9e-324,
                                   0.5};
    for (int e = -160; e <= 130; ++e) {
        const double p = std::ldexp(1.0, e);
        for (const double m : {1.0, 1.5, 0.99999999, 0.9999999999, 1.0000001}) {
            samples.push_back(p * m);
            samples.push_back(-p * m);
        }
    }
    return samples;
}

TEST(TwoLaneDither, GivesTheBitsOfDitherToFloatForEveryExponent) {
    const std::vector<double> samples = samplesOfEveryExponent();
    uint32_t plainL = 1, plainR = 0x9E3779B9u;
    uint32_t twoLaneL = plainL, twoLaneR = plainR;
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        const double yL = samples[i];
        const double yR = samples[samples.size() - 1 - i];
        const float expectL = ditherToFloat(yL, plainL);
        const float expectR = ditherToFloat(yR, plainR);
        float gotL = 0.0f, gotR = 0.0f;
        twolane::ditherToFloat(twolane::lanesOf(yL, yR), twolane::drawLanes(twoLaneL, twoLaneR),
                               gotL, gotR);
        ASSERT_EQ(bitsOf(gotL), bitsOf(expectL)) << "sample " << yL;
        ASSERT_EQ(bitsOf(gotR), bitsOf(expectR)) << "sample " << yR;
        ASSERT_EQ(twoLaneL, plainL);
        ASSERT_EQ(twoLaneR, plainR);
    }
}

// The power alone against pow, for every exponent frexp can give a float widened to double.
TEST(TwoLaneDither, PowerIsPowOfTheFrexpExponent) {
    std::vector<uint32_t> patterns;
    for (uint64_t bits = 0; bits < 0x100000000ull; bits += 0x7FFF) {
        patterns.push_back(static_cast<uint32_t>(bits));
    }
    for (int length = 0; length < 23; ++length) { // subnormal floats of every bit length
        patterns.push_back(1u << length);
        patterns.push_back((2u << length) - 1u);
        patterns.push_back(0x80000000u | (1u << length));
    }
    for (const uint32_t bits : patterns) {
        const double wide = test::floatFromBits(bits);
        int e = 0;
        std::frexp(wide, &e);
        const double expected = std::pow(2.0, static_cast<double>(e + 62));
        const double got = twolane::leftOf(twolane::ditherPower(twolane::lanesOf(wide, wide)));
        ASSERT_EQ(bitsOf(expected), bitsOf(got)) << "float bits " << bits;
    }
}

} // namespace
} // namespace larkvane
#endif
