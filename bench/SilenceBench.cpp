// Does processing slow down when the music stops? Subnormal numbers in filter memories cost a
// hundred times a normal operation on many processors. Time per block on steady noise, on steady
// silence, on subnormal input and on the tail right after a loud burst, both paths, at the
// default and the heaviest setting. Silence and tails should cost no more than twice noise.

#include "vst/Larkvane.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBlock = 512;

enum Signal { kNoise, kSilence, kSubnormal, kTailAfterBurst, kTailAfter100ms };

template <typename Sample> struct Stereo {
    explicit Stereo(int32_t frames) : left(frames), right(frames) {}
    Sample** channels() {
        p[0] = left.data();
        p[1] = right.data();
        return p;
    }
    void fill(double level, std::mt19937& random) {
        std::uniform_real_distribution<double> u(-level, level);
        for (std::size_t i = 0; i < left.size(); ++i) {
            left[i] = static_cast<Sample>(u(random));
            right[i] = static_cast<Sample>(u(random));
        }
    }
    void fillWith(Sample value) {
        std::fill(left.begin(), left.end(), value);
        std::fill(right.begin(), right.end(), value);
    }
    std::vector<Sample> left, right;
    Sample* p[2] = {};
};

void process(larkvane::Larkvane& plugin, Stereo<float>& in, Stereo<float>& out, int32_t n) {
    plugin.processReplacing(in.channels(), out.channels(), n);
}
void process(larkvane::Larkvane& plugin, Stereo<double>& in, Stereo<double>& out, int32_t n) {
    plugin.processDoubleReplacing(in.channels(), out.channels(), n);
}

template <typename Sample> void blockTime(benchmark::State& state, Signal signal, bool heaviest) {
    auto plugin = std::make_unique<larkvane::Larkvane>(nullptr);
    if (heaviest) {
        for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
            plugin->setParameter(i, 1.0f);
        }
    }
    std::mt19937 random(5);
    Stereo<Sample> noise(kBlock), silence(kBlock), subnormal(kBlock), out(kBlock);
    Stereo<Sample> burst(4096), gap(4410), gapOut(4410);
    noise.fill(0.5, random);
    burst.fill(15.8, random); // +24 dBFS
    silence.fillWith(0);
    gap.fillWith(0);
    subnormal.fillWith(static_cast<Sample>(1e-39));

    // Ten seconds of the steady signal first, so memories have settled where they would.
    Stereo<Sample>& steady = signal == kNoise ? noise : signal == kSubnormal ? subnormal : silence;
    for (int i = 0; i < 44100 * 10 / kBlock; ++i) {
        process(*plugin, steady, out, kBlock);
    }
    for (auto _ : state) {
        if (signal == kTailAfterBurst || signal == kTailAfter100ms) {
            state.PauseTiming();
            process(*plugin, burst, gapOut, 4096);
            if (signal == kTailAfter100ms) {
                process(*plugin, gap, gapOut, 4410);
            }
            state.ResumeTiming();
        }
        process(*plugin, steady, out, kBlock);
        benchmark::DoNotOptimize(out.left.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

constexpr const char* kSignalNames[] = {"noise", "silence", "subnormal", "tail", "tail100ms"};

} // namespace

int main(int argc, char** argv) {
    for (const bool heaviest : {false, true}) {
        const std::string setting = heaviest ? "heaviest" : "defaults";
        for (int s = kNoise; s <= kTailAfter100ms; ++s) {
            const auto signal = static_cast<Signal>(s);
            const std::string name = setting + "/" + kSignalNames[s];
            benchmark::RegisterBenchmark(("Silence/float/" + name).c_str(), blockTime<float>,
                                         signal, heaviest);
            benchmark::RegisterBenchmark(("Silence/double/" + name).c_str(), blockTime<double>,
                                         signal, heaviest);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
