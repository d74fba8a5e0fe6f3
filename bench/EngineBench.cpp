// ns per stereo frame and real-time factor at 44.1 kHz, plain and two-lane path, in one binary.
#include "core/Engine.h"
#include "core/ParameterTable.h"
#include "dsp/BlockCoefficients.h"
#include "dsp/EngineState.h"
#include "dsp/FloatingPointMode.h"
#include "dsp/PlainPath.h"
#include "dsp/twolane/PathChoice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace larkvane {
namespace {

// Times the engine at three depths: the frame loop alone, the coefficient set-up alone, and a
// processing call with zero frames. The frame benchmarks build coefficients and input once,
// outside the timed loop, then run the same block through one lasting engine state, for float and
// double samples. The set-up benchmarks differ only in whether a powers object outlives the
// iteration. Settings travel as integer benchmark arguments, which parametersOf turns into control
// values.
constexpr float kRate = 44100.0f;

enum Setting { kDefaults = 0, kHeaviest = 1 };

// Starts from the table's defaults, so a setting other than kHeaviest yields exactly those;
// kHeaviest overrides three controls and leaves the rest.
ParameterValues parametersOf(int setting) {
    ParameterValues values{};
    for (int i = 0; i < kParameterCount; ++i) {
        values[i] = kParameterTable[i].defaultValue;
    }
    if (setting == kHeaviest) {
        values[kCompres] = 1.0f;
        values[kHSpeakr] = 1.0f;
        values[kLSpeakr] = 1.0f;
    }
    return values;
}

// A played chord with some noise on it, so that the gain computer takes every branch.
template <typename Sample> std::vector<Sample> testSignal(int frames, int channel) {
    std::vector<Sample> s(frames);
    // The seed depends on the channel, so left and right get different noise, yet every run sees
    // the same samples. The unsigned arithmetic wraps modulo 2^32 by design.
    uint32_t noise = 0x12345u + channel;
    for (int i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = i / 44100.0;
        const double chord = std::sin(2 * M_PI * 110.0 * t) + 0.6 * std::sin(2 * M_PI * 164.8 * t) +
                             0.4 * std::sin(2 * M_PI * 220.0 * t + channel);
        // The chord peaks below 2.0 and the noise term stays within 0.025, so samples remain under
        // 0.3 * 2.0 + 0.025 = 0.625 in magnitude.
        s[i] = static_cast<Sample>(0.3 * chord + 0.05 * (noise / 4294967296.0 - 0.5));
    }
    return s;
}

enum class Path { Plain, TwoLane };

template <Path path, typename Sample> void framesBench(benchmark::State& bench) {
    const int setting = static_cast<int>(bench.range(0));
    const int frames = static_cast<int>(bench.range(1));
    const BlockCoefficients k = makeBlockCoefficients(parametersOf(setting), kRate);
    std::vector<Sample> inL = testSignal<Sample>(frames, 0);
    std::vector<Sample> inR = testSignal<Sample>(frames, 1);
    std::vector<Sample> outL(frames), outR(frames);
    const Sample* ins[2] = {inL.data(), inR.data()};
    Sample* outs[2] = {outL.data(), outR.data()};
    EngineState state;
    initEngineState(state);
    // Must live until the loop ends: the frame functions are called directly here, without the
    // processing call that would otherwise set the mode.
    const StandardFloatingPointMode mode;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        if (path == Path::Plain) {
            processFramesPlain(state, k, ins, outs, frames);
        } else {
            processFramesOnChosenPath(state, k, ins, outs, frames);
        }
        // Together with the clobber, this makes the output buffers count as read, so the compiler
        // can't drop the processing as dead stores.
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    // Plain numbers rather than rate counters, which would print as "ks" and "/s".
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // For example, 1000 iterations of 512 frames in 5.12 ms give 10 ns per frame, and a real-time
    // factor of 1 / (44100 * 1e-8), about 2268.
    const double perFrame = seconds / (static_cast<double>(bench.iterations()) * frames);
    bench.counters["ns_per_frame"] = perFrame * 1e9;
    bench.counters["rt_factor_44k1"] = 1.0 / (44100.0 * perFrame);
    bench.SetLabel(setting == kHeaviest ? "heaviest" : "defaults");
}

// Argument order matters: framesBench reads the setting from range(0) and the block size from
// range(1).
void frameArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"setting", "block"});
    for (const int setting : {kDefaults, kHeaviest}) {
        for (const int block : {32, 512, 4096}) {
            b->Args({setting, block});
        }
    }
}

BENCHMARK_TEMPLATE(framesBench, Path::Plain, float)->Apply(frameArguments);
BENCHMARK_TEMPLATE(framesBench, Path::TwoLane, float)->Apply(frameArguments);
BENCHMARK_TEMPLATE(framesBench, Path::Plain, double)->Apply(frameArguments);
BENCHMARK_TEMPLATE(framesBench, Path::TwoLane, double)->Apply(frameArguments);

// The coefficients a block derives before its first frame, with the instance's powers cached.
void blockSetUp(benchmark::State& bench) {
    const ParameterValues parameters = parametersOf(static_cast<int>(bench.range(0)));
    // Declared outside the loop so that its contents carry over from one iteration to the next.
    SetupPowers powers{};
    for (auto _ : bench) {
        BlockCoefficients k = makeBlockCoefficients(parameters, kRate, powers);
        benchmark::DoNotOptimize(k);
    }
}
BENCHMARK(blockSetUp)->ArgName("setting")->Arg(kDefaults)->Arg(kHeaviest);

// The same after a setting or the rate has changed: both rate-dependent powers afresh.
void blockSetUpAfterAChange(benchmark::State& bench) {
    const ParameterValues parameters = parametersOf(static_cast<int>(bench.range(0)));
    for (auto _ : bench) {
        BlockCoefficients k = makeBlockCoefficients(parameters, kRate);
        benchmark::DoNotOptimize(k);
    }
}
BENCHMARK(blockSetUpAfterAChange)->ArgName("setting")->Arg(kDefaults)->Arg(kHeaviest);

// A whole processing call of no frames: floating-point mode, set-up, nothing else.
void emptyProcessingCall(benchmark::State& bench) {
    const ParameterValues parameters = parametersOf(static_cast<int>(bench.range(0)));
    EngineState state;
    initEngineState(state);
    float in = 0.0f, out = 0.0f;
    // Both channels can share one float because no frames are requested.
    const float* ins[2] = {&in, &in};
    float* outs[2] = {&out, &out};
    for (auto _ : bench) {
        processBlock(state, parameters, kRate, ins, outs, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(emptyProcessingCall)->ArgName("setting")->Arg(kDefaults)->Arg(kHeaviest);

} // namespace
} // namespace larkvane

BENCHMARK_MAIN();
