/*
 * Checks that the meters keep the largest magnitude per channel over several recorded blocks until
 * a take reads and clears it. The other tests cover awkward samples, missing channels and empty
 * blocks, and, on x86, the floating-point mode of the calling thread.
 */
#include "core/PeakMeters.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace larkvane {
namespace {

TEST(PeakMeters, TakesTheLargestMagnitudeOfEachChannelSinceTheLastTake) {
    PeakMeters meters;
    const std::vector<float> inL = {0.1f, -0.7f, 0.2f};
    const std::vector<float> inR = {0.0f, 0.3f, -0.1f};
    const std::vector<float> outL = {1.5f, 0.0f, 0.0f};
    const std::vector<float> outR = {-0.25f, 0.0f, 0.0f};
    meters.record(inL.data(), inR.data(), outL.data(), outR.data(), 3);
    // A later, quieter block must not lower the peaks already held.
    const std::vector<float> quieter = {0.05f, 0.05f, 0.05f};
    meters.record(quieter.data(), quieter.data(), quieter.data(), quieter.data(), 3);

    const PeakMeters::Peaks p = meters.take();
    // Peaks are magnitudes, so -0.7 reads as 0.7, and they are not limited to 1, as the 1.5 below
    // shows.
    EXPECT_EQ(p.in[0], 0.7f);
    EXPECT_EQ(p.in[1], 0.3f);
    EXPECT_EQ(p.out[0], 1.5f);
    EXPECT_EQ(p.out[1], 0.25f);

    const PeakMeters::Peaks cleared = meters.take();
    EXPECT_EQ(cleared.in[0], 0.0f);
    EXPECT_EQ(cleared.out[1], 0.0f);
}

TEST(PeakMeters, SkipsNanAndNullChannelsAndKeepsInfinity) {
    PeakMeters meters;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> in = {nan, 0.5, nan};
    const std::vector<double> out = {std::numeric_limits<double>::infinity(), 0.0, 0.0};
    meters.record(in.data(), nullptr, out.data(), nullptr, 3);
    // Counts of 0 and -5 must read nothing. The right channels are not null here, so a sample read
    // by mistake would show as 0.5 or infinity where 0 is expected.
    meters.record(in.data(), in.data(), out.data(), out.data(), 0);
    meters.record(in.data(), in.data(), out.data(), out.data(), -5);
    const PeakMeters::Peaks p = meters.take();
    EXPECT_EQ(p.in[0], 0.5f);
    EXPECT_EQ(p.in[1], 0.0f);
    EXPECT_EQ(p.out[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(p.out[1], 0.0f);
}

#if defined(__x86_64__) || defined(__i386__)
// The audio thread's mode is the host's: flush-to-zero and denormals-are-zero must not hide a
// tiny peak, and a NaN sample must not raise the invalid flag in the host's mode.
TEST(PeakMeters, MeasureInTheStandardModeAndHandTheHostsModeBack) {
    PeakMeters meters;
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<float> in = {std::numeric_limits<float>::quiet_NaN(), tiny};
    const unsigned int saved = _mm_getcsr();
    const unsigned int hostMode = 0x1F80u | 0x8040u; // flags clear, FTZ and DAZ on
    _mm_setcsr(hostMode);
    meters.record(in.data(), in.data(), in.data(), in.data(), 2);
    // Read straight after the call, before other arithmetic can set a flag.
    const unsigned int after = _mm_getcsr();
    // Must come before the checks: with denormals taken as zero, the last comparison would hold
    // even for a lost peak.
    _mm_setcsr(saved);
    EXPECT_EQ(after, hostMode);
    EXPECT_EQ(meters.take().in[0], tiny);
}
#endif

} // namespace
} // namespace larkvane
