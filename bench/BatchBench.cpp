// larkvane-render over many files with -j N, from one at a time up to one per core: loading the
// module per file, reading, the plug-in, writing and renaming, on fresh threads. The counter
// x_realtime is seconds of audio per second of wall time over the whole run.

#include "RenderOptions.h"
#include "RenderTool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <sndfile.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSampleRate = 48000;
constexpr double kSecondsPerFile = 4.0;
constexpr int kFiles = 32;

// A chord with a slow swell per file, each file a little different.
void writeTake(const std::string& path, int number) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    const auto frames = static_cast<int64_t>(kSecondsPerFile * kSampleRate);
    std::vector<float> samples(static_cast<std::size_t>(2 * frames));
    const double root = 82.4 * (1.0 + 0.03 * number);
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double swell = 0.5 + 0.4 * std::sin(0.7 * t);
        samples[static_cast<std::size_t>(2 * i)] = static_cast<float>(
            swell * (0.3 * std::sin(2 * M_PI * root * t) + 0.1 * std::sin(6 * M_PI * root * t)));
        samples[static_cast<std::size_t>(2 * i + 1)] =
            static_cast<float>(swell * (0.3 * std::sin(2 * M_PI * root * 1.005 * t) +
                                        0.1 * std::sin(5 * M_PI * root * t)));
    }
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
}

class Takes {
  public:
    Takes() {
        char name[] = "/tmp/larkvane-batch-bench-XXXXXX";
        folder_ = mkdtemp(name) ? name : "/tmp";
        for (int i = 0; i < kFiles; ++i) {
            inputs_.push_back(folder_ + "/take" + std::to_string(i) + ".wav");
            writeTake(inputs_.back(), i);
        }
        out_ = folder_ + "/out/";
        mkdir(out_.c_str(), 0755);
    }
    ~Takes() {
        for (const std::string& input : inputs_) {
            std::remove(input.c_str());
            std::remove((out_ + input.substr(input.find_last_of('/') + 1)).c_str());
        }
        rmdir(out_.c_str());
        rmdir(folder_.c_str());
    }
    const std::vector<std::string>& inputs() const { return inputs_; }
    const std::string& out() const { return out_; }

  private:
    std::string folder_;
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
