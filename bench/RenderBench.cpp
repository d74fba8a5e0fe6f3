// larkvane-render's own code on a 60-second stereo file: loading the module, reading, the
// plug-in, writing and renaming. The counter x_realtime is seconds of audio per second of wall
// time.

#include "BenchFiles.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/RenderTool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

constexpr int kSampleRate = 48000;
constexpr double kSeconds = 60.0;

// A guitar-like input: two detuned partial sets and a slow swell, never silent.
class Scratch {
  public:
    Scratch() : folder_("larkvane-render-bench"), input_(folder_.path() + "/input.wav") {
        larkvane::bench::writeStereoWav(
            input_, kSampleRate, static_cast<int64_t>(kSeconds * kSampleRate), [](int64_t i) {
                const double t = static_cast<double>(i) / kSampleRate;
                const double swell = 0.5 + 0.4 * std::sin(0.5 * t);
                return std::pair<float, float>(
                    static_cast<float>(swell * (0.3 * std::sin(2 * M_PI * 82.4 * t) +
                                                0.1 * std::sin(2 * M_PI * 247 * t))),
                    static_cast<float>(swell * (0.3 * std::sin(2 * M_PI * 82.9 * t) +
                                                0.1 * std::sin(2 * M_PI * 330 * t))));
            });
    }
    std::string folder() const { return folder_.path(); }
    const std::string& input() const { return input_; }

  private:
    larkvane::bench::ScratchFolder folder_;
    std::string input_;
};

// The input's render into the scratch folder, quietly.
larkvane::render::RenderOptions renderOptions() {
    static Scratch scratch;
    larkvane::render::RenderOptions options;
    options.inputs = {scratch.input()};
    options.output = scratch.folder() + "/out.wav";
    options.plugin = LARKVANE_MODULE_PATH;
    options.quiet = true;
    return options;
}

void timeRenders(benchmark::State& state, const larkvane::render::RenderOptions& options,
                 const std::string& label) {
    for (auto _ : state) {
        if (larkvane::render::runRenderTool(options) != 0) {
            state.SkipWithError("render failed");
            break;
        }
    }
    state.counters["x_realtime"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(label);
}

void render60sStereo(benchmark::State& state) {
    larkvane::render::RenderOptions options = renderOptions();
    options.doublePath = state.range(0) != 0;
    timeRenders(state, options, options.doublePath ? "64-bit path" : "32-bit path");
}

BENCHMARK(render60sStereo)
    ->ArgName("double")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);

// The same render through the resampler: --oversample N on the 32-bit path, and (N = 0) the
// plain render written at 44.1 kHz through --rate.
void render60sStereoResampled(benchmark::State& state) {
    larkvane::render::RenderOptions options = renderOptions();
    if (state.range(0) == 0) {
        options.rate = 44100.0;
    } else {
        options.oversample = static_cast<int>(state.range(0));
    }
    timeRenders(state, options,
                state.range(0) == 0 ? "--rate 44100"
                                    : "--oversample " + std::to_string(state.range(0)));
}

BENCHMARK(render60sStereoResampled)
    ->ArgName("oversample")
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();
