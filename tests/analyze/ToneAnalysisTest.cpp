/*
 * Checks the tone measurement on signals whose contents are known. planTone chooses a length and a
 * frequency that fit whole cycles, synthesize builds a signal from that plan, and measureTone
 * splits it into fundamental, harmonics and residual. Over whole cycles a sine, its harmonics and
 * a constant do not leak into each other, which is why the tolerances can be as small as 1e-12.
 * The signal must be measured with the plan it was made from.
 */
#include "tools/analyze/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace larkvane::analyze {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Entry h is the amplitude of harmonic h + 1, so the first is the fundamental. Each harmonic
// starts at a different phase, so a measurement that relied on phase would fail.
std::vector<double> synthesize(const TonePlan& plan, double rate,
                               const std::vector<double>& harmonicAmplitudes, double dc) {
    std::vector<double> x(plan.frames, dc);
    for (std::size_t i = 0; i < plan.frames; ++i) {
        for (std::size_t h = 0; h < harmonicAmplitudes.size(); ++h) {
            const double w = kTwoPi * plan.frequency * static_cast<double>(h + 1) / rate;
            x[i] += harmonicAmplitudes[h] *
                    std::sin(w * static_cast<double>(i) + 0.3 * static_cast<double>(h) + 0.1);
        }
    }
    return x;
}

TEST(TonePlan, FitsWholeCyclesNearTheWantedFrequency) {
    struct Case {
        double wanted, rate;
        int minCycles;
        double minSeconds;
    };
    for (const Case c : {Case{20.0, 44100.0, 4, 0.04}, Case{1000.0, 44100.0, 20, 0.05},
                         Case{19999.0, 48000.0, 4, 0.04}, Case{333.3, 96000.0, 4, 0.04}}) {
        SCOPED_TRACE(c.wanted);
        const TonePlan plan = planTone(c.wanted, c.rate, c.minCycles, c.minSeconds);
        EXPECT_GE(plan.cycles, c.minCycles);
        // Whichever minimum is longer decides: four cycles of 20 Hz take 0.2 s, well over the 0.04
        // s asked for.
        EXPECT_GE(static_cast<double>(plan.frames), c.minSeconds * c.rate * 0.999);
        EXPECT_NEAR(plan.frequency, c.wanted, c.wanted * 1e-3);
        // Whole cycles: the tone ends where it began.
        EXPECT_NEAR(plan.frequency * static_cast<double>(plan.frames) / c.rate, plan.cycles, 1e-9);
    }
    // 0.1 s is 4410 frames, which hold exactly 100 cycles of 1000 Hz, so the frequency needs no
    // shift.
    EXPECT_EQ(planTone(1000.0, 44100.0, 20, 0.1).frequency, 1000.0);
}

TEST(MeasureTone, SeparatesFundamentalHarmonicsAndDc) {
    const double rate = 44100.0;
    const TonePlan plan = planTone(997.0, rate, 20, 0.05);
    const auto x = synthesize(plan, rate, {0.5, 0.05, 0.0, 0.02}, 0.25);
    const ToneLevels levels = measureTone(x, plan);
    EXPECT_NEAR(levels.fundamental, 0.5, 1e-12);
    // Harmonics add as the root of their summed squares: 0.05 and 0.02 give about 0.0539. The
    // residual is the RMS of the same two sines, hence the division by the square root of 2.
    EXPECT_NEAR(levels.harmonics, std::hypot(0.05, 0.02), 1e-12);
    // The DC is neither tone nor residual.
    EXPECT_NEAR(levels.residualRms, std::hypot(0.05, 0.02) / std::sqrt(2.0), 1e-12);
}

TEST(MeasureTone, HarmonicsAtOrAboveNyquistAreNotCounted) {
    const double rate = 48000.0;
    const TonePlan plan = planTone(9000.0, rate, 20, 0.05);
    // Harmonic 3 (27 kHz) cannot exist at this rate; harmonic 2 (18 kHz) can.
    const auto x = synthesize(plan, rate, {1.0, 0.1}, 0.0);
    EXPECT_NEAR(measureTone(x, plan).harmonics, 0.1, 1e-12);
}

TEST(MeasureTone, QuietResidualUnderALoudToneKeepsItsLevel) {
    const double rate = 44100.0;
    const TonePlan plan = planTone(1000.0, rate, 20, 0.05);
    auto x = synthesize(plan, rate, {1.0}, 0.0);
    std::mt19937 random(7);
    // The noise power is about 3.3e-15 beside 0.5 for the tone, some thirty rounding steps of a
    // double. Subtracting one power from the other could not keep it within the 5 % allowed below.
    std::uniform_real_distribution<double> noise(-1e-7, 1e-7);
    double power = 0.0;
    for (double& v : x) {
        const double n = noise(random);
        v += n;
        power += n * n;
    }
    const double rms = std::sqrt(power / static_cast<double>(x.size()));
    const ToneLevels levels = measureTone(x, plan);
    EXPECT_NEAR(levels.residualRms, rms, rms * 0.05);
    EXPECT_NEAR(levels.fundamental, 1.0, 1e-8);
}

TEST(MeasureTone, SilenceIsAFiniteFloorInDecibels) {
    const TonePlan plan = planTone(1000.0, 44100.0, 20, 0.05);
    const ToneLevels levels = measureTone(std::vector<double>(plan.frames, 0.0), plan);
    // Exactly zero, whose logarithm would be minus infinity. toDecibels gives its floor instead,
    // and does the same for NaN.
    EXPECT_EQ(levels.fundamental, 0.0);
    EXPECT_EQ(toDecibels(levels.fundamental), kSilenceDecibels);
    EXPECT_EQ(toDecibels(std::nan("")), kSilenceDecibels);
    EXPECT_DOUBLE_EQ(toDecibels(0.1), -20.0);
}

} // namespace
} // namespace larkvane::analyze
