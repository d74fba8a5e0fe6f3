// The same blocks through the modules as their hosts load them: the VST 2.4 module through its
// entry, the LV2 and LADSPA modules through their descriptors, the VST3 module through its
// factory, the CLAP module through clap_entry. What a format costs on top of the engine shows as
// the difference in time per frame. Beside them, a VST3 and a CLAP block split at 8 parameter
// changes against its parts as blocks of their own.

#include "tests/formats/FormatModules.h"
#include "tests/support/DefaultSetting.h"
#include "tools/host/ClapHost.h"
#include "tools/host/Vst3Host.h"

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

const larkvane::host::ClapModule& clapModule() {
    static const larkvane::host::ClapModule module(LARKVANE_CLAP_MODULE,
                                                   larkvane::host::FailurePolicy::abort);
    return module;
}

class ClapInstance final : public FormatInstance {
  public:
    explicit ClapInstance(const std::array<float, 10>& values)
        : instance_(clapModule(), 44100.0, larkvane::host::FailurePolicy::abort) {
        for (uint32_t i = 0; i < 10; ++i) {
            instance_.setParameter(i, values[i]);
        }
    }
    void process(float** inputs, float** outputs, uint32_t frames) override {
        instance_.process(inputs, outputs, frames, noEvents_);
    }

  private:
    larkvane::host::ClapInstance instance_;
    larkvane::host::ClapEventList noEvents_;
};

// The VST3 module with an empty change list, as hosts hand one over with every block.
class Vst3FormatInstance final : public FormatInstance {
  public:
    explicit Vst3FormatInstance(const std::array<float, 10>& values)
        : instance_(LARKVANE_VST3_MODULE) {
        for (uint32_t i = 0; i < 10; ++i) {
            instance_.controller()->setParamNormalized(i, values[i]);
        }
        instance_.start(44100.0, vst3::kSample32);
    }
    void process(float** inputs, float** outputs, uint32_t frames) override {
        process(inputs, outputs, frames, noChanges_);
    }
    void process(float** inputs, float** outputs, uint32_t frames,
                 larkvane::host::HostParameterChanges& changes) {
        larkvane::host::StereoBus<float> in(inputs[0], inputs[1]);
        larkvane::host::StereoBus<float> out(outputs[0], outputs[1]);
        vst3::ProcessData data =
            larkvane::host::processData(&in, &out, static_cast<int32_t>(frames), &changes);
        instance_.processor()->process(data);
    }

  private:
    larkvane::host::Vst3Instance instance_;
    larkvane::host::HostParameterChanges noChanges_;
};

enum Format { kVst, kLv2, kLadspa, kVst3, kClap };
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
    case kVst3:
        return std::make_unique<Vst3FormatInstance>(values);
    case kClap:
        return std::make_unique<ClapInstance>(values);
    }
    return nullptr;
}

// Frames of a guitar-like signal at about -12 dBFS, the same for every format.
struct StereoSignal {
    explicit StereoSignal(uint32_t frames)
        : left(frames), right(frames), outLeft(frames), outRight(frames) {
        for (uint32_t i = 0; i < frames; ++i) {
            left[i] = static_cast<float>(0.25 * std::sin(0.0312 * i) + 0.02 * std::sin(1.7 * i));
            right[i] = static_cast<float>(0.25 * std::sin(0.0213 * i + 1.0));
        }
    }
    std::vector<float> left, right, outLeft, outRight;
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
};

void countFrames(benchmark::State& state, uint32_t frames) {
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(frames),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void formatBlocks(benchmark::State& state, Format format, Setting setting) {
    const uint32_t frames = static_cast<uint32_t>(state.range(0));
    StereoSignal signal(frames);
    std::unique_ptr<FormatInstance> instance = makeInstance(format, setting);
    for (auto _ : state) {
        instance->process(signal.inputs, signal.outputs, frames);
        benchmark::DoNotOptimize(signal.outLeft.data());
        benchmark::ClobberMemory();
    }
    countFrames(state, frames);
}

// A block with a change of Compres at each of 8 frames inside: as one CLAP block with the events
// in it, or as the nine parts between them, each a block with its change at frame 0.
constexpr uint32_t kSplitChanges = 8;

uint32_t changeFrame(uint32_t k, uint32_t frames) {
    return (k + 1) * frames / (kSplitChanges + 1);
}

void clapSplitBlock(benchmark::State& state, bool asParts) {
    const uint32_t frames = static_cast<uint32_t>(state.range(0));
    StereoSignal audio(frames);
    larkvane::host::ClapInstance instance(clapModule(), 44100.0,
                                          larkvane::host::FailurePolicy::abort);
    larkvane::host::ClapEventList events;
    events.reserve(kSplitChanges);
    for (auto _ : state) {
        if (asParts) {
            uint32_t done = 0;
            for (uint32_t k = 0; k <= kSplitChanges; ++k) {
                const uint32_t end = k < kSplitChanges ? changeFrame(k, frames) : frames;
                events.clear();
                if (k > 0) {
                    events.add(0, 0, 0.1 * k);
                }
                float* inputs[2] = {audio.inputs[0] + done, audio.inputs[1] + done};
                float* outputs[2] = {audio.outputs[0] + done, audio.outputs[1] + done};
                instance.process(inputs, outputs, end - done, events);
                done = end;
            }
        } else {
            events.clear();
            for (uint32_t k = 0; k < kSplitChanges; ++k) {
                events.add(changeFrame(k, frames), 0, 0.1 * (k + 1));
            }
            instance.process(audio.inputs, audio.outputs, frames, events);
        }
        benchmark::DoNotOptimize(audio.outLeft.data());
        benchmark::ClobberMemory();
    }
    countFrames(state, frames);
}

// Eight changes of Compres spread over the block, alternating between two values, so that every
// part's set-up differs from the one before.
constexpr int32_t kChanges = 8;
double changedValue(int32_t k) {
    return k % 2 == 0 ? 0.9 : 0.3;
}
int32_t changeOffset(int32_t k, uint32_t frames) {
    return static_cast<int32_t>((k + 1) * frames / (kChanges + 1));
}

// One block that brings the changes at their offsets, split by the plug-in.
void splitBlock(benchmark::State& state) {
    const uint32_t frames = static_cast<uint32_t>(state.range(0));
    StereoSignal signal(frames);
    Vst3FormatInstance instance(larkvane::test::defaultSetting());
    std::vector<larkvane::host::ChangePoint> points;
    points.reserve(kChanges);
    for (int32_t k = 0; k < kChanges; ++k) {
        points.push_back({larkvane::kCompres, changeOffset(k, frames), changedValue(k)});
    }
    larkvane::host::HostParameterChanges changes(points);
    for (auto _ : state) {
        instance.process(signal.inputs, signal.outputs, frames, changes);
        benchmark::DoNotOptimize(signal.outLeft.data());
        benchmark::ClobberMemory();
    }
    countFrames(state, frames);
}

// The same parts as blocks of their own, each bringing its change at offset 0.
void partsAsBlocks(benchmark::State& state) {
    const uint32_t frames = static_cast<uint32_t>(state.range(0));
    StereoSignal signal(frames);
    Vst3FormatInstance instance(larkvane::test::defaultSetting());
    std::vector<larkvane::host::HostParameterChanges> changes(kChanges + 1);
    for (int32_t k = 0; k < kChanges; ++k) {
        changes[k + 1] =
            larkvane::host::HostParameterChanges({{larkvane::kCompres, 0, changedValue(k)}});
    }
    for (auto _ : state) {
        int32_t start = 0;
        for (int32_t part = 0; part <= kChanges; ++part) {
            const int32_t end =
                part < kChanges ? changeOffset(part, frames) : static_cast<int32_t>(frames);
            float* in[2] = {signal.inputs[0] + start, signal.inputs[1] + start};
            float* out[2] = {signal.outputs[0] + start, signal.outputs[1] + start};
            instance.process(in, out, static_cast<uint32_t>(end - start), changes[part]);
            start = end;
        }
        benchmark::DoNotOptimize(signal.outLeft.data());
        benchmark::ClobberMemory();
    }
    countFrames(state, frames);
}

// Formats side by side for each setting and block size, so a drifting machine hits all of them.
void registerAll() {
    const std::pair<Format, const char*> formats[] = {
        {kVst, "VST2"}, {kLv2, "LV2"}, {kLadspa, "LADSPA"}, {kVst3, "VST3"}, {kClap, "CLAP"}};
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
    for (const int64_t block : {512, 4096}) {
        benchmark::RegisterBenchmark("SplitBlock/CLAP/8_events_in_one_block",
                                     [](benchmark::State& state) { clapSplitBlock(state, false); })
            ->Arg(block);
        benchmark::RegisterBenchmark("SplitBlock/CLAP/9_blocks_of_the_parts",
                                     [](benchmark::State& state) { clapSplitBlock(state, true); })
            ->Arg(block);
        benchmark::RegisterBenchmark("Vst3Changes/split-at-8", splitBlock)->Arg(block);
        benchmark::RegisterBenchmark("Vst3Changes/parts-as-blocks", partsAsBlocks)->Arg(block);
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
