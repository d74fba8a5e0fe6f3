#include "tests/support/BitView.h"
#include "tests/support/DefaultSetting.h"
#include "tests/support/EngineRuns.h"

#include <gtest/gtest.h>

#include <cmath>

namespace larkvane {
namespace {

using test::defaultSetting;
using test::StereoBuffer;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = 44100.0;

// Level of the fundamental over the second half of the output, after the filters settle.
double fundamentalLevel(const std::vector<double>& out, double frequency) {
    const std::size_t begin = out.size() / 2;
    double re = 0.0, im = 0.0;
    for (std::size_t i = begin; i < out.size(); ++i) {
        const double phase = kTwoPi * frequency * static_cast<double>(i) / kRate;
        re += out[i] * std::cos(phase);
        im += out[i] * std::sin(phase);
    }
    const double n = static_cast<double>(out.size() - begin);
    return 2.0 * std::sqrt(re * re + im * im) / n;
}

// Gain for a quiet sine at the defaults, one second long.
double sineGain(double frequency) {
    const double amplitude = 0.01;
    StereoBuffer<double> in(44100);
    for (std::size_t i = 0; i < in.frames(); ++i) {
        in.left[i] = in.right[i] =
            amplitude * std::sin(kTwoPi * frequency * static_cast<double>(i) / kRate);
    }
    EngineState state = test::freshEngine();
    const auto out = test::processAll(state, defaultSetting(), 44100.0f, in);
    return fundamentalLevel(out.left, frequency) / amplitude;
}

// The cabinet at the defaults: a band in the middle, the top falling away steeply above 4 kHz
// and the bottom below about 300 Hz.
TEST(WholeChain, DefaultsCutHighsAndLows) {
    const double g20 = sineGain(20.0), g80 = sineGain(80.0), g300 = sineGain(300.0);
    const double g1k = sineGain(1000.0), g4k = sineGain(4000.0), g12k = sineGain(12000.0);
    const double g16k = sineGain(16000.0), g19k = sineGain(19000.0);
    EXPECT_LT(g16k, 0.05 * g4k);
    EXPECT_LT(g19k, g16k);
    EXPECT_LT(g16k, g12k);
    EXPECT_LT(g12k, 0.25 * g1k);
    EXPECT_LT(g20, 0.1 * g300);
    EXPECT_LT(g20, g80);
    EXPECT_LT(g80, g300);
    EXPECT_GT(g1k, 1.0);
}

struct BurstResult {
    StereoBuffer<double> out;
    double peak, meanLeft, edgeRatio, tail, rmsLeft;
};

// Half a second of noise with a DC offset on the left and a sine on the right, then silence.
BurstResult noiseBurst(double amplitude, float output) {
    StereoBuffer<double> in(44100);
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> noise(-amplitude, amplitude);
    for (std::size_t i = 0; i < 22050; ++i) {
        in.left[i] = noise(gen) + 0.3 * amplitude;
        in.right[i] = 2.0 * amplitude * std::sin(0.05 * static_cast<double>(i));
    }
    EngineState state = test::freshEngine();
    BurstResult r{test::processAll(state, test::withParameter(defaultSetting(), kOutput, output),
                                   44100.0f, in),
                  0,
                  0,
                  0,
                  0,
                  0};
    double energy = 0.0, edges = 0.0, sum = 0.0;
    for (std::size_t i = 0; i < in.frames(); ++i) {
        r.peak = std::fmax(r.peak, std::fmax(std::fabs(r.out.left[i]), std::fabs(r.out.right[i])));
    }
    for (std::size_t i = 2205; i < 22050; ++i) {
        const double x = r.out.left[i], step = x - r.out.left[i - 1];
        energy += x * x;
        edges += step * step;
        sum += x;
    }
    for (std::size_t i = 22050 + 13230; i < in.frames(); ++i) {
        r.tail = std::fmax(r.tail, std::fabs(r.out.left[i]));
    }
    r.meanLeft = sum / (22050 - 2205);
    r.edgeRatio = edges / energy;
    r.rmsLeft = std::sqrt(energy / (22050 - 2205));
    return r;
}

TEST(WholeChain, NoiseBurstIsShapedSaturatedAndDiesAway) {
    const BurstResult moderate = noiseBurst(0.5, 0.8f);
    // White noise has a step energy of twice its energy; the high cut leaves far less.
    EXPECT_LT(moderate.edgeRatio, 0.8);
    // The DC offset of 0.15 is cut.
    EXPECT_LT(std::fabs(moderate.meanLeft), 0.01);
    // After the burst only the near-silence floor is left.
    EXPECT_LT(moderate.tail, 1e-5);

    // Driving 25 times harder barely raises the level: the sine saturation holds it, bounded by
    // the output level.
    const BurstResult hot = noiseBurst(4.0, 0.8f);
    const BurstResult hotter = noiseBurst(100.0, 0.8f);
    EXPECT_LT(hotter.rmsLeft, 1.05 * hot.rmsLeft);
    EXPECT_LT(hotter.peak, 1.6 * 0.8);
    EXPECT_LT(hot.peak, 1.6 * 0.8);

    // The output level is the last multiplier: halving it halves every sample exactly.
    const BurstResult half = noiseBurst(4.0, 0.4f);
    for (std::size_t i = 0; i < half.out.frames(); ++i) {
        ASSERT_EQ(half.out.left[i] * 2.0, hot.out.left[i]) << i;
        ASSERT_EQ(half.out.right[i] * 2.0, hot.out.right[i]) << i;
    }
}

// The float path differs from the double one only by the dither: within 1.42 float steps at the
// sample's magnitude, and with the very same memories afterwards.
TEST(WholeChain, FloatAndDoublePathsAgreeWithinTheDither) {
    StereoBuffer<float> in = test::testSignal(20000, 13, 0.8f);
    for (std::size_t i = 0; i < in.frames(); ++i) {
        in.right[i] =
            static_cast<float>(0.3 * std::sin(kTwoPi * 220.0 * static_cast<double>(i) / kRate));
    }
    const EngineState start = test::freshEngine();
    EngineState viaFloat = start, viaDouble = start;
    const auto outFloat = test::processAll(viaFloat, defaultSetting(), 44100.0f, in);
    const auto outDouble =
        test::processAll(viaDouble, defaultSetting(), 44100.0f, test::widened(in));
    int differing = 0;
    for (std::size_t i = 0; i < in.frames(); ++i) {
        for (const auto& [f, d] : {std::pair{outFloat.left[i], outDouble.left[i]},
                                   std::pair{outFloat.right[i], outDouble.right[i]}}) {
            int exponent = 0;
            std::frexp(static_cast<double>(static_cast<float>(d)), &exponent);
            ASSERT_LE(std::fabs(static_cast<double>(f) - d), 1.42 * std::ldexp(1.0, exponent - 24))
                << i;
            differing += static_cast<double>(f) != static_cast<double>(static_cast<float>(d));
        }
    }
    EXPECT_GT(differing, 1000); // the dither is really there
    EXPECT_TRUE(test::sameBytes(viaFloat, viaDouble));
}

} // namespace
} // namespace larkvane
