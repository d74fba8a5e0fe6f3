// larkvane-render over many files with -j N, from one at a time up to one per core: loading the
// module per file, reading, the plug-in, writing and renaming, on fresh threads. The counter
// x_realtime is seconds of audio per second of wall time over the whole run.

#include "BenchFiles.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/RenderTool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kSampleRate = 48000;
constexpr double kSecondsPerFile = 4.0;
constexpr int kFiles = 32;

// A chord with a slow swell per file, each file a little different.
void writeTake(const std::string& path, int number) {
    const double root = 82.4 * (1.0 + 0.03 * number);
    larkvane::bench::writeStereoWav(
        path, kSampleRate, static_cast<int64_t>(kSecondsPerFile * kSampleRate), [root](int64_t i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const double swell = 0.5 + 0.4 * std::sin(0.7 * t);
            return std::pair<float, float>(
                static_cast<float>(swell * (0.3 * std::sin(2 * M_PI * root * t) +
                                            0.1 * std::sin(6 * M_PI * root * t))),
                static_cast<float>(swell * (0.3 * std::sin(2 * M_PI * root * 1.005 * t) +
                                            0.1 * std::sin(5 * M_PI * root * t))));
        });
}

class Takes {
  public:
    Takes() : folder_("larkvane-batch-bench"), out_(folder_.path() + "/out/") {
        for (int i = 0; i < kFiles; ++i) {
            inputs_.push_back(folder_.path() + "/take" + std::to_string(i) + ".wav");
            writeTake(inputs_.back(), i);
        }
        mkdir(out_.c_str(), 0755);
    }
    const std::vector<std::string>& inputs() const { return inputs_; }
    const std::string& out() const { return out_; }

  private:
    larkvane::bench::ScratchFolder folder_;
    std::string out_;
    std::vector<std::string> inputs_;
};

void renderManyFiles(benchmark::State& state) {
    static Takes takes;
    larkvane::render::RenderOptions options;
    options.inputs = takes.inputs();
    options.output = takes.out();
    options.plugin = LARKVANE_MODULE_PATH;
    options.quiet = true;
    options.jobs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (larkvane::render::runRenderTool(options) != 0) {
            state.SkipWithError("render failed");
            break;
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(kSecondsPerFile * kFiles * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// 1, 2, 4, ... and the core count itself.
void jobCounts(benchmark::internal::Benchmark* b) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int j = 1; j < cores; j *= 2) {
        b->Arg(j);
    }
    b->Arg(cores);
}

BENCHMARK(renderManyFiles)
    ->ArgName("jobs")
    ->Apply(jobCounts)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();
