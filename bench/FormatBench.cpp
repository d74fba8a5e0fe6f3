// The same blocks through the three modules as their hosts load them: the VST 2.4 module through
// its entry, the LV2 and LADSPA modules through their descriptors. What a format costs on top
// of the engine shows as the difference in time per frame.

#include "tests/formats/FormatModules.h"
#include "tests/support/DefaultSetting.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// One instance of a format, with its ten controls set and its audio wired to the buffers.
class FormatInstance {
  public:
    virtual ~FormatInstance() = default;
    virtual void process(float** inputs, float** outputs, uint32_t frames) = 0;
};

class VstInstance final : public FormatInstance {
  public:
    explicit VstInstance(const std::array<float, 10>& values) : instance_(44100.0f) {
        for (int32_t i = 0; i < 10; ++i) {
            instance_.setParameter(i, values[i]);
        }
    }
    void process(float** inputs, float** outputs, uint32_t frames) override {
        instance_.process(inputs, outputs, static_cast<int32_t>(frames));
    }

  private:
    formattest::VstInstance instance_;
};

// LV2 and LADSPA share their port layout: audio in 0-1, out 2-3, then the ten controls.
class PortedFormatInstance final : public FormatInstance {
  public:
    PortedFormatInstance(formattest::Format format, const std::array<float, 10>& values)
        : instance_(format, 44100.0), controls_(values) {
        for (uint32_t i = 0; i < 10; ++i) {
            instance_.connect(4 + i, &controls_[i]);
        }
    }
    void process(float** inputs, float** outputs, uint32_t frames) override {
        for (uint32_t c = 0; c < 2; ++c) {
            instance_.connect(c, inputs[c]);
            instance_.connect(2 + c, outputs[c]);
        }
        instance_.run(frames);
    }

  private:
    formattest::PortedInstance instance_;
    std::array<float, 10> controls_;
};

enum Format { kVst, kLv2, kLadspa };
enum Setting { kDefaults, kHeaviest };

std::unique_ptr<FormatInstance> makeInstance(Format format, Setting setting) {
    std::array<float, 10> values = larkvane::test::defaultSetting();
    if (setting == kHeaviest) {
        values.fill(1.0f);
    }
    switch (format) {
    case kVst:
        return std::make_unique<VstInstance>(values);
    case kLv2:
        return std::make_unique<PortedFormatInstance>(formattest::Format::Lv2, values);
    case kLadspa:
        return std::make_unique<PortedFormatInstance>(formattest::Format::Ladspa, values);
    }
    return nullptr;
}

// Frames of a guitar-like signal at about -12 dBFS, the same for every format.
void formatBlocks(benchmark::State& state, Format format, Setting setting) {
    const uint32_t frames = static_cast<uint32_t>(state.range(0));
    std::vector<float> left(frames), right(frames), outLeft(frames), outRight(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(0.25 * std::sin(0.0312 * i) + 0.02 * std::sin(1.7 * i));
        right[i] = static_cast<float>(0.25 * std::sin(0.0213 * i + 1.0));
    }
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    std::unique_ptr<FormatInstance> instance = makeInstance(format, setting);
    for (auto _ : state) {
        instance->process(inputs, outputs, frames);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(frames),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// Formats side by side for each setting and block size, so a drifting machine hits all three.
void registerAll() {
    const std::pair<Format, const char*> formats[] = {
        {kVst, "VST2"}, {kLv2, "LV2"}, {kLadspa, "LADSPA"}};
    const std::pair<Setting, const char*> settings[] = {{kDefaults, "defaults"},
                                                        {kHeaviest, "heaviest"}};
    for (const auto& [setting, settingName] : settings) {
        for (const int64_t block : {64, 512, 4096}) {
            for (const auto& [format, formatName] : formats) {
                benchmark::RegisterBenchmark(
                    (std::string("FormatBlocks/") + settingName + "/" + formatName).c_str(),
                    [format = format, setting = setting](benchmark::State& state) {
                        formatBlocks(state, format, setting);
                    })
                    ->Arg(block);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
