// The README's Behaviour tables: what ten seconds of digital silence come out as, Compres by
// Compres (the near-silence noise that the compressor stages raise into hiss), and how far above
// full scale the defaults take a riff.

#include "ToolHarness.h"
#include "tools/render/DemoSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sndfile.h>

namespace tooltest {
namespace {

struct HissCase {
    const char* name;
    float compres;
    int sampleRate;
    double peakDb; // of the float samples, both channels
    double rmsDb;
};

class SilenceHiss : public ::testing::TestWithParam<HissCase> {};

TEST_P(SilenceHiss, IsTheReadmesFigureOnBothPaths) {
    const HissCase& c = GetParam();
    Audio silence;
    silence.sampleRate = c.sampleRate;
    silence.channels = 2;
    silence.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    silence.samples.assign(std::size_t{2} * 10 * static_cast<std::size_t>(c.sampleRate), 0.0);
    for (const bool doublePath : {false, true}) {
        SCOPED_TRACE(doublePath ? "64-bit path" : "32-bit path");
        Reference how;
        how.doublePath = doublePath;
        how.configure = [&c](larkvane::host::PluginHost& plugin) {
            plugin.setParameter(plugin.findParameter("Compres"), c.compres);
        };
        const std::vector<double> out = renderThroughModule(silence, how);
        double peak = 0.0, energy = 0.0;
        for (const double v : out) {
            peak = std::max(peak, std::fabs(v));
            energy += v * v;
        }
        const double rms = std::sqrt(energy / static_cast<double>(out.size()));
        EXPECT_NEAR(20.0 * std::log10(peak), c.peakDb, 0.05);
        EXPECT_NEAR(20.0 * std::log10(rms), c.rmsDb, 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(Readme, SilenceHiss,
                         ::testing::Values(HissCase{"Compres0", 0.0f, 44100, -150.1, -162.9},
                                           HissCase{"Compres03", 0.3f, 44100, -150.1, -162.9},
                                           HissCase{"Compres04", 0.4f, 44100, -148.0, -160.6},
                                           HissCase{"Compres05", 0.5f, 44100, -144.3, -156.7},
                                           HissCase{"Default", 0.6f, 44100, -134.1, -146.2},
                                           HissCase{"Compres07", 0.7f, 44100, -117.3, -129.2},
                                           HissCase{"Compres08", 0.8f, 44100, -73.0, -86.4},
                                           HissCase{"Compres09", 0.9f, 44100, -5.7, -20.2},
                                           HissCase{"Compres095", 0.95f, 44100, 1.9, -6.8},
                                           HissCase{"Compres1", 1.0f, 44100, 1.9, -6.4},
                                           HissCase{"Compres09At48k", 0.9f, 48000, -7.3, -20.9},
                                           HissCase{"Compres1At48k", 1.0f, 48000, 2.0, -6.9}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PeakCase {
    const char* name;
    double inputPeakDb;
    double outputPeakDb;
};

class PeakAtTheDefaults : public ::testing::TestWithParam<PeakCase> {};

// The built-in demo riff made at 44.1 kHz, scaled so that its peak or its RMS level is
// `levelDb`.
Audio riffAt(double levelDb, bool peakLevel) {
    Audio riff;
    riff.sampleRate = 44100;
    riff.channels = 2;
    riff.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    riff.samples = larkvane::render::demoRiff(44100);
    double peak = 0.0, energy = 0.0;
    for (const double v : riff.samples) {
        peak = std::max(peak, std::fabs(v));
        energy += v * v;
    }
    const double level =
        peakLevel ? peak : std::sqrt(energy / static_cast<double>(riff.samples.size()));
    const double scale = std::pow(10.0, levelDb / 20.0) / level;
    for (double& v : riff.samples) {
        v *= scale;
    }
    return riff;
}

// On the 32-bit path, as a host's float bus gets it.
TEST_P(PeakAtTheDefaults, IsTheReadmesFigure) {
    const PeakCase& c = GetParam();
    double outputPeak = 0.0;
    for (const double v : renderThroughModule(riffAt(c.inputPeakDb, true), Reference{})) {
        outputPeak = std::max(outputPeak, std::fabs(v));
    }
    EXPECT_NEAR(20.0 * std::log10(outputPeak), c.outputPeakDb, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Readme, PeakAtTheDefaults,
    ::testing::Values(PeakCase{"Minus30", -30.0, -15.9}, PeakCase{"Minus20", -20.0, -6.3},
                      PeakCase{"Minus12", -12.0, -1.5}, PeakCase{"Minus6", -6.0, -0.2},
                      PeakCase{"Minus2_3", -2.3, 1.4}, PeakCase{"FullScale", 0.0, 1.7}),
    [](const auto& info) { return std::string(info.param.name); });

struct HighSpeakerCase {
    const char* name;
    float hSpeakr;
    double peakDb, rmsDb; // for the riff at -15 dB RMS
};

class HighSpeakerNearZero : public ::testing::TestWithParam<HighSpeakerCase> {};

// HSpeakr 0 leaves only the dither; just above it the riff is back, and from 0.05 it is as loud
// as at the default.
TEST_P(HighSpeakerNearZero, IsTheReadmesFigure) {
    const HighSpeakerCase& c = GetParam();
    Reference how;
    how.configure = [&c](larkvane::host::PluginHost& plugin) {
        plugin.setParameter(plugin.findParameter("HSpeakr"), c.hSpeakr);
    };
    double peak = 0.0, energy = 0.0;
    const std::vector<double> out = renderThroughModule(riffAt(-15.0, false), how);
    for (const double v : out) {
        peak = std::max(peak, std::fabs(v));
        energy += v * v;
    }
    EXPECT_NEAR(20.0 * std::log10(peak), c.peakDb, 0.05);
    EXPECT_NEAR(10.0 * std::log10(energy / static_cast<double>(out.size())), c.rmsDb, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Readme, HighSpeakerNearZero,
                         ::testing::Values(HighSpeakerCase{"Zero", 0.0f, -145.3, -150.0},
                                           HighSpeakerCase{"OneHundredth", 0.01f, -24.9, -42.1},
                                           HighSpeakerCase{"FiveHundredths", 0.05f, -0.4, -12.5},
                                           HighSpeakerCase{"Default", 0.8f, 2.0, -12.4}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tooltest
