// A long session compressed: random settings (out of range too, since setParameter stores
// anything), sample rates from 8 kHz to 384 kHz, hot input, silence, NaN bursts, both paths and
// every block size. Every output sample must stay finite and within a fixed multiple of the
// Output level. CI runs a few seconds of audio; LARKVANE_SOAK_HOURS=3 runs three hours of it.

#include "ModuleInstance.h"
#include "dsp/ParameterIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <random>

namespace {

using robust::ModuleInstance;
using robust::StereoBuffer;

constexpr unsigned kParameters = larkvane::kParameterCount;

constexpr float kRates[] = {8000.0f, 22050.0f, 44100.0f, 96000.0f, 384000.0f};
constexpr int32_t kMaxBlock = 4096;
constexpr double kHot = 15.848931924611133; // +24 dBFS
constexpr double kDefaultAudioSeconds = 20.0;

double audioSecondsToRun() {
    const char* hours = std::getenv("LARKVANE_SOAK_HOURS");
    if (hours != nullptr && *hours != '\0') {
        return std::strtod(hours, nullptr) * 3600.0;
    }
    return kDefaultAudioSeconds;
}

// The saturator leaves at most 1.0, but the speaker cascades ring. For one setting they amplify
// at most about 4.55 times (the sum of the magnitudes of their impulse response at the worst
// setting; a hard square wave comes out near 3.6). A setting change while they ring adds its
// transient: 5.2 times in an hour of this soak, 6.2 in three. Ten leaves room for that and still
// fails a filter that runs away or an Output level that is not applied.
constexpr double kPeakGainBound = 10.0;

// The level the output cannot pass: that gain times the Output value as the engine uses it
// (kept within 0..1, NaN as 0), plus two float steps on the 32-bit path for dither and rounding.
double outputBound(float output, bool floatPath) {
    const double level = std::isnan(output) ? 0.0 : std::fmin(std::fmax(output, 0.0f), 1.0f);
    const double bound = kPeakGainBound * level;
    return bound + (floatPath ? 1e-7 + 2.4e-7 * bound : 0.0);
}

float randomParameter(std::mt19937& random) {
    const unsigned kind = random() % 10;
    if (kind < 7) {
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
    }
    if (kind < 8) {
        return (random() & 1) != 0 ? 1.0f : 0.0f;
    }
    constexpr float kWild[] = {-5.0f,
                               7.0f,
                               1.5f,
                               -0.0f,
                               1e30f,
                               -1e30f,
                               1e-40f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
    return kWild[random() % (sizeof kWild / sizeof kWild[0])];
}

enum Signal { kHotNoise, kHotSine, kSilence, kNanBurst, kQuietNoise, kDenormal, kImpulse, kCount };
constexpr const char* kSignalNames[] = {"hot noise",   "hot sine",  "silence", "NaN burst",
                                        "quiet noise", "subnormal", "impulse"};

template <typename Sample>
void generate(Signal signal, std::mt19937& random, StereoBuffer<Sample>& in, int32_t frames,
              double& phase) {
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (int32_t i = 0; i < frames; ++i) {
        double l = 0.0;
        double r = 0.0;
        switch (signal) {
        case kHotNoise:
            l = kHot * uniform(random);
            r = kHot * uniform(random);
            break;
        case kHotSine:
            phase += 0.0314;
            l = kHot * std::sin(phase);
            r = kHot * std::cos(phase);
            break;
        case kNanBurst:
            l = random() % 4 == 0 ? std::numeric_limits<double>::quiet_NaN() : uniform(random);
            r = random() % 8 == 0 ? std::numeric_limits<double>::infinity() : uniform(random);
            break;
        case kQuietNoise:
            l = 0.3 * uniform(random);
            r = 0.3 * uniform(random);
            break;
        case kDenormal:
            l = 1e-40 * uniform(random);
            r = -1e-39;
            break;
        case kImpulse:
            l = i == 0 ? kHot : 0.0;
            r = i == frames - 1 ? -kHot : 0.0;
            break;
        default:
            break;
        }
        in.left[i] = static_cast<Sample>(l);
        in.right[i] = static_cast<Sample>(r);
    }
}

struct Figures {
    double audioSeconds = 0.0;
    std::map<float, double> secondsPerRate;
    double peak = 0.0;
    double peakOverLevel = 0.0;     // the largest |y| / Output seen with Output above 0.01
    double slowestNsPerFrame = 0.0; // among blocks of 256 frames or more
    float slowestRate = 0.0f;
    Signal slowestSignal = kSilence;
    float slowestCompres = 0.0f;
    double slowestBlockMicros = 0.0;
    int32_t slowestBlockFrames = 0;
    long nonFinite = 0;
    long overBound = 0;
    double worstExcess = 0.0;
};

template <typename Sample>
void checkBlock(const StereoBuffer<Sample>& out, int32_t frames, float output, double bound,
                Figures& f) {
    for (const std::vector<Sample>* channel : {&out.left, &out.right}) {
        for (int32_t i = 0; i < frames; ++i) {
            const double y = (*channel)[i];
            if (!std::isfinite(y)) {
                ++f.nonFinite;
                continue;
            }
            f.peak = std::max(f.peak, std::fabs(y));
            if (output > 0.01f && output <= 1.0f) {
                f.peakOverLevel = std::max(f.peakOverLevel, std::fabs(y) / output);
            }
            if (std::fabs(y) > bound) {
                ++f.overBound;
                f.worstExcess = std::max(f.worstExcess, std::fabs(y) - bound);
            }
        }
    }
}

template <typename Sample>
void runBlock(const ModuleInstance& plugin, StereoBuffer<Sample>& in, StereoBuffer<Sample>& out,
              int32_t frames, float rate, Signal signal, Figures& f) {
    const float output = plugin.getParameter(9);
    const double bound = outputBound(output, sizeof(Sample) == sizeof(float));
    const auto start = std::chrono::steady_clock::now();
    plugin.process(in.channels(), out.channels(), frames);
    const auto stop = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(stop - start).count();
    if (ns / 1000.0 > f.slowestBlockMicros) {
        f.slowestBlockMicros = ns / 1000.0;
        f.slowestBlockFrames = frames;
    }
    if (frames >= 256 && ns / frames > f.slowestNsPerFrame) {
        f.slowestNsPerFrame = ns / frames;
        f.slowestRate = rate;
        f.slowestSignal = signal;
        f.slowestCompres = plugin.getParameter(0);
    }
    checkBlock(out, frames, output, bound, f);
    f.audioSeconds += frames / static_cast<double>(rate);
    f.secondsPerRate[rate] += frames / static_cast<double>(rate);
}

TEST(Soak, HoursOfAudioStayFiniteAndBoundedByTheOutputLevel) {
    const double target = audioSecondsToRun();
    const char* seedText = std::getenv("LARKVANE_SOAK_SEED");
    std::mt19937 random(seedText != nullptr ? static_cast<unsigned>(std::atoi(seedText)) : 2024u);
    const ModuleInstance plugin;
    StereoBuffer<float> inF(kMaxBlock), outF(kMaxBlock);
    StereoBuffer<double> inD(kMaxBlock), outD(kMaxBlock);
    Figures f;
    double phase = 0.0;
    while (f.audioSeconds < target) {
        // A new rate is set while switched off, as hosts do; nothing else changes.
        const float rate = kRates[random() % (sizeof kRates / sizeof kRates[0])];
        plugin.dispatch(vst::effMainsChanged, 0, 0);
        plugin.setSampleRate(rate);
        plugin.dispatch(vst::effMainsChanged, 0, 1);
        const double segmentEnd =
            f.audioSeconds + 0.5 + static_cast<double>(random() % 2500) / 1000.0;
        while (f.audioSeconds < segmentEnd && f.audioSeconds < target) {
            if (random() % 3 == 0) {
                for (unsigned n = 1 + random() % 3; n > 0; --n) {
                    plugin.setParameter(static_cast<int32_t>(random() % kParameters),
                                        randomParameter(random));
                }
            }
            const int32_t frames = static_cast<int32_t>(
                std::exp2(std::uniform_real_distribution<double>(0.0, 12.0)(random)));
            const auto signal = static_cast<Signal>(random() % kCount);
            if ((random() & 1) != 0) {
                generate(signal, random, inF, frames, phase);
                runBlock(plugin, inF, outF, frames, rate, signal, f);
            } else {
                generate(signal, random, inD, frames, phase);
                runBlock(plugin, inD, outD, frames, rate, signal, f);
            }
        }
    }

    std::printf("soak: %.4f hours of audio (", f.audioSeconds / 3600.0);
    for (const auto& [rate, seconds] : f.secondsPerRate) {
        std::printf(" %.0f Hz: %.1f s", static_cast<double>(rate), seconds);
    }
    std::printf(" ); peak output %.6f, %.3f times the Output level; slowest block %.1f us (%d "
                "frames); slowest %.0f ns per frame in blocks of 256 frames or more (%.0f Hz, %s, "
                "Compres %g)\n",
                f.peak, f.peakOverLevel, f.slowestBlockMicros, f.slowestBlockFrames,
                f.slowestNsPerFrame, static_cast<double>(f.slowestRate),
                kSignalNames[f.slowestSignal], static_cast<double>(f.slowestCompres));
    RecordProperty("audio_hours", std::to_string(f.audioSeconds / 3600.0));
    RecordProperty("peak_output", std::to_string(f.peak));
    EXPECT_EQ(f.nonFinite, 0) << "output samples that are not finite";
    EXPECT_EQ(f.overBound, 0) << "samples above the output level, worst by " << f.worstExcess;
}

} // namespace
