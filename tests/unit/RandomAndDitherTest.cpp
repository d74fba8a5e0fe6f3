#include "dsp/Dither.h"
#include "dsp/RandomSeed.h"
#include "tests/support/BitView.h"
#include "tests/support/DefaultSetting.h"
#include "tests/support/EngineRuns.h"
#include "tests/support/FreshThread.h"
#include "tests/support/VstInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

namespace larkvane {
namespace {

// The generator is per thread and starts at 1, so each check runs on a thread of its own.
using larkvane::test::onFreshThread;

TEST(RandomSeed, ClassicGeneratorSequenceFromOne) {
    onFreshThread([] {
        const int expected[] = {41, 18467, 6334, 26500, 19169, 15724};
        for (const int draw : expected) {
            EXPECT_EQ(classicRand(), draw);
        }
    });
}

TEST(RandomSeed, FirstTwoInstancesOnAThreadGetFixedSeeds) {
    onFreshThread([] {
        // The library's generator is the host's business and must not matter.
        std::srand(12345);
        (void)std::rand();
        auto first = test::makeInstance();
        auto second = test::makeInstance();
        EXPECT_EQ(first->engineState().rngL, 4294967255u);
        EXPECT_EQ(first->engineState().rngR, 4294948829u);
        EXPECT_EQ(second->engineState().rngL, 4294960962u);
        EXPECT_EQ(second->engineState().rngR, 4294940796u);
    });
}

TEST(RandomSeed, ThreadsDoNotShareTheGenerator) {
    uint32_t seeds[2][2] = {};
    for (auto& pair : seeds) {
        onFreshThread([&pair] {
            auto fx = test::makeInstance();
            pair[0] = fx->engineState().rngL;
            pair[1] = fx->engineState().rngR;
        });
    }
    EXPECT_EQ(seeds[0][0], seeds[1][0]);
    EXPECT_EQ(seeds[0][1], seeds[1][1]);
}

// A thread whose generator is restarted makes instances as a new thread does.
TEST(RandomSeed, RestartedThreadSeedsAsANewOne) {
    onFreshThread([] {
        auto earlier = test::makeInstance();
        restartThreadGenerator();
        auto first = test::makeInstance();
        EXPECT_EQ(first->engineState().rngL, 4294967255u);
        EXPECT_EQ(first->engineState().rngR, 4294948829u);
    });
}

// Draw 25200 from the start is the first 0, which would give a zero state: it is drawn again.
TEST(RandomSeed, ZeroDrawIsDrawnAgain) {
    onFreshThread([] {
        for (int i = 0; i < 25199; ++i) {
            (void)classicRand();
        }
        EXPECT_EQ(seedRandomState(), 4294967296u - 31726u);
    });
}

TEST(Dither, StepOfOneGives270369) {
    uint32_t state = 1;
    EXPECT_EQ(rngStep(state), 270369u);
    EXPECT_EQ(state, 0x42021u);
}

TEST(Dither, StepNeverReachesZero) {
    uint32_t state = 4294967255u;
    for (int i = 0; i < 1000000; ++i) {
        ASSERT_NE(rngStep(state), 0u);
    }
}

TEST(Dither, HalfWithStateOne) {
    uint32_t state = 1;
    const float out = ditherToFloat(0.5, state);
    EXPECT_EQ(state, 270369u);
    EXPECT_EQ(static_cast<double>(out), 0.4999999403953552);
}

// The exponent comes from the sample rounded to float: just below 1.0 it is already 1.0, whose
// offset is twice as wide, and this draw then lands a whole step lower.
TEST(Dither, ExponentIsTakenFromTheRoundedSample) {
    uint32_t state = 1;
    const float out = ditherToFloat(0.99999999999, state);
    EXPECT_EQ(out, 1.0f - 0x1p-23f);
}

// A zero sample is not written as silence on the float path: |d| stays within 2^31 * 5.5e-36 *
// 2^62.
TEST(Dither, ZeroSampleGivesBoundedNoise) {
    uint32_t state = 4294967255u;
    double largest = 0.0;
    int zeros = 0;
    for (int i = 0; i < 200000; ++i) {
        const double out = ditherToFloat(0.0, state);
        largest = std::fmax(largest, std::fabs(out));
        zeros += out == 0.0;
    }
    EXPECT_LE(largest, static_cast<float>(2147483648.0 * 5.5e-36 * 0x1p62));
    EXPECT_GT(largest, 5.4e-8);
    EXPECT_EQ(zeros, 0);
}

// At every magnitude the offset stays within about 0.914 of a float step, so the output is
// within 1.414 steps of the sample and both neighbouring floats do occur.
TEST(Dither, OffsetFollowsTheSampleMagnitude) {
    const double samples[] = {0.75, -0.3, 1.7e-5, 3.0e-12, -0.999, 1e-30};
    for (const double y : samples) {
        SCOPED_TRACE(y);
        uint32_t state = 4294948829u;
        int exponent = 0;
        std::frexp(static_cast<double>(static_cast<float>(y)), &exponent);
        const double step = std::ldexp(1.0, exponent - 24);
        bool below = false, above = false;
        for (int i = 0; i < 20000; ++i) {
            const double out = ditherToFloat(y, state);
            ASSERT_LE(std::fabs(out - y), 1.42 * step);
            below |= out < y;
            above |= out > y;
        }
        EXPECT_TRUE(below && above);
    }
}

} // namespace
} // namespace larkvane
