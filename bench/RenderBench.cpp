// larkvane-render's own code on a 60-second stereo file: loading the module, reading, the
// plug-in, writing and renaming. The counter x_realtime is seconds of audio per second of wall
// time.

#include "RenderOptions.h"
#include "RenderTool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSampleRate = 48000;
constexpr double kSeconds = 60.0;

// A guitar-like input: two detuned partial sets and a slow swell, never silent.
std::string makeInput(const std::string& folder) {
    const std::string path = folder + "/input.wav";
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    const auto frames = static_cast<int64_t>(kSeconds * kSampleRate);
    std::vector<float> block(2 * 4096);
    for (int64_t at = 0; at < frames; at += 4096) {
        const int64_t n = std::min<int64_t>(4096, frames - at);
        for (int64_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(at + i) / kSampleRate;
            const double swell = 0.5 + 0.4 * std::sin(0.5 * t);
            block[2 * i] = static_cast<float>(
                swell * (0.3 * std::sin(2 * M_PI * 82.4 * t) + 0.1 * std::sin(2 * M_PI * 247 * t)));
            block[2 * i + 1] = static_cast<float>(
                swell * (0.3 * std::sin(2 * M_PI * 82.9 * t) + 0.1 * std::sin(2 * M_PI * 330 * t)));
        }
        sf_writef_float(file, block.data(), n);
    }
    sf_close(file);
    return path;
}

class Scratch {
  public:
    Scratch() {
        char name[] = "/tmp/larkvane-render-bench-XXXXXX";
        path_ = mkdtemp(name) ? name : "/tmp";
        input_ = makeInput(path_);
    }
    ~Scratch() {
        std::remove((path_ + "/out.wav").c_str());
        std::remove(input_.c_str());
        rmdir(path_.c_str());
    }
    const std::string& folder() const { return path_; }
    const std::string& input() const { return input_; }

  private:
    std::string path_;
    std::string input_;
};

void render60sStereo(benchmark::State& state) {
    static Scratch scratch;
    larkvane::render::RenderOptions options;
    options.input = scratch.input();
    options.output = scratch.folder() + "/out.wav";
    options.plugin = LARKVANE_MODULE_PATH;
    options.quiet = true;
    options.doublePath = state.range(0) != 0;
    for (auto _ : state) {
        if (larkvane::render::runRenderTool(options) != 0) {
            state.SkipWithError("render failed");
            break;
        }
    }
    state.counters["x_realtime"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(options.doublePath ? "64-bit path" : "32-bit path");
}

BENCHMARK(render60sStereo)
    ->ArgName("double")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();
