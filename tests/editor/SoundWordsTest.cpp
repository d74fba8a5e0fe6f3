/*
 * Checks the text shown for decibels and for each parameter. Decibel text is compared with what
 * snprintf and the C library's logarithm give, over random and extreme amplitudes. Parameter words
 * are compared with a table, going from values through settingFigures at a given sample rate to
 * valueWords.
 */
#include "core/SoundWords.h"
#include "core/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace larkvane {
namespace {

std::string printfDecibels(double amplitude) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", 20.0 * std::log10(amplitude));
    return text;
}

// The caption of --analyze printed the C library's log10 this way; the shared words must read
// the same, or the picture would change.
TEST(SoundWords, DecibelsReadAsTheLibraryLogarithmPrintsThem) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 random(28);
    // Exponents of two: amplitudes run from 1/4096 to 16, about -72 to +24 dB.
    std::uniform_real_distribution<double> exponent(-12.0, 4.0);
    for (int i = 0; i < 20000; ++i) {
        const double amplitude = std::exp2(exponent(random));
        // The text must match exactly, since a tiny error near a rounding edge could change the
        // printed decimal; the number itself is allowed 1e-12.
        ASSERT_EQ(decibelText(amplitude), printfDecibels(amplitude)) << amplitude;
        ASSERT_NEAR(decibelsOf(amplitude), 20.0 * std::log10(amplitude), 1e-12);
    }
    // Includes amplitudes close to the smallest and largest a double can hold.
    for (const double a : {1.0, 0.999, 0.19, 0.3439, 0.8, 1e-300, 4.9e-324, 1.7e308}) {
        EXPECT_EQ(decibelText(a), printfDecibels(a)) << a;
    }
    // Zero and negative amplitudes have no finite logarithm, so they read as a word where printf
    // would show an infinity or NaN.
    EXPECT_EQ(decibelText(0.0), "off");
    EXPECT_EQ(decibelText(-1.0), "off");
    EXPECT_EQ(decibelText(1.0, true), "+0.0 dB");
    EXPECT_EQ(decibelsOf(0.0), -INFINITY);
    EXPECT_TRUE(std::isnan(decibelsOf(NAN)));
}

TEST(SoundWords, EachParameterSaysWhatTheEngineRuns) {
    struct Case {
        ParameterIndex index;
        float value;
        std::vector<std::string> words;
    };
    // The figures of the sound page's table at 44.1 kHz.
    const Case cases[] = {
        {kCompres, 0.6f, {"4 stages", "at -3.0 dB"}},
        {kCompres, 1.0f, {"20 stages", "at -14.4 dB"}},
        {kCompres, 0.3f, {"no stages"}},
        {kCompres, 0.37f, {"1 stage", "at -1.0 dB"}},
        {kPresnce, 0.5f, {"+0.0 dB"}},
        {kHigh, 1.0f, {"+3.0 dB"}},
        {kSub, 0.0f, {"off"}},
        {kMid, 0.25f, {"-3.0 dB"}},
        {kHSpeakr, 0.8f, {"29 poles"}},
        {kHSpeakr, 0.4f, {"16 poles"}},
        {kLSpeakr, 0.4f, {"4 poles"}},
        {kLSpeakr, 0.9f, {"24 poles"}},
        {kOutput, 0.8f, {"-1.9 dB"}},
        {kOutput, 0.0f, {"off"}},
        {kSpeed, 0.8f, {"0.800"}},
    };
    for (const Case& c : cases) {
        // Each case starts again from the defaults, so only the parameter under test differs from
        // them.
        ParameterValues values = tableDefaults();
        values[c.index] = c.value;
        EXPECT_EQ(valueWords(c.index, settingFigures(values, 44100.0f), values), c.words)
            << c.index << " at " << c.value;
    }
    // The speaker's poles follow the rate.
    const ParameterValues defaults = tableDefaults();
    // Only the rate differs from the defaults here.
    EXPECT_EQ(valueWords(kHSpeakr, settingFigures(defaults, 88200.0f), defaults),
              std::vector<std::string>{"24 poles"});
}

} // namespace
} // namespace larkvane
