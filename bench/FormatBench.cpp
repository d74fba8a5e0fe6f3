// The same blocks through the modules as their hosts load them: the VST 2.4 module through its
// entry, the LV2 and LADSPA modules through their descriptors, the VST3 module through its
// factory, the CLAP module through clap_entry. What a format costs on top of the engine shows as
// the difference in time per frame. Beside them, a VST3 and a CLAP block split at 8 parameter
// changes against its parts as blocks of their own.

#include "tests/support/DefaultSetting.h"
#include "tools/host/ClapHost.h"
#include "tools/host/FormatInstances.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using larkvane::host::FailurePolicy;
using larkvane::host::FormatInstance;
using larkvane::host::PluginFormat;

const larkvane::host::ClapModule& clapModule() {
    static const larkvane::host::ClapModule module(LARKVANE_CLAP_MODULE, FailurePolicy::abort);
    return module;
}

const char* modulePath(PluginFormat format) {
    switch (format) {
    case PluginFormat::vst2:
        return LARKVANE_VST_MODULE;
    case PluginFormat::vst3:
        return LARKVANE_VST3_MODULE;
    case PluginFormat::clap:
        return LARKVANE_CLAP_MODULE;
    case PluginFormat::lv2:
        return LARKVANE_LV2_MODULE;
    case PluginFormat::ladspa:
        return LARKVANE_LADSPA_MODULE;
    }
    return "";
}

enum Setting { kDefaults, kHeaviest };

// Every control set, then one block so that the formats that take values with a block have
// them before the timing starts.
std::unique_ptr<FormatInstance> makeInstance(PluginFormat format, Setting setting) {
    larkvane::ParameterValues values = larkvane::test::defaultSetting();
    if (setting == kHeaviest) {
        values.fill(1.0f);
    }
    std::unique_ptr<FormatInstance> instance =
        larkvane::host::openInstance(modulePath(format), {}, FailurePolicy::abort);
    for (int i = 0; i < larkvane::kParameterCount; ++i) {
        instance->setParameter(i, values[i]);
    }
    return instance;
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

void formatBlocks(benchmark::State& state, PluginFormat format, Setting setting) {
    const uint32_t frames = static_cast<uint32_t>(state.range(0));
    StereoSignal signal(frames);
    std::unique_ptr<FormatInstance> instance = makeInstance(format, setting);
    instance->process(signal.inputs, signal.outputs, frames);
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
    larkvane::host::ClapInstance instance(clapModule(), 44100.0, FailurePolicy::abort);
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
    larkvane::host::Vst3FormatInstance instance(LARKVANE_VST3_MODULE, {}, FailurePolicy::abort);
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
    larkvane::host::Vst3FormatInstance instance(LARKVANE_VST3_MODULE, {}, FailurePolicy::abort);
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
    const std::pair<PluginFormat, const char*> formats[] = {{PluginFormat::vst2, "VST2"},
                                                            {PluginFormat::lv2, "LV2"},
                                                            {PluginFormat::ladspa, "LADSPA"},
                                                            {PluginFormat::vst3, "VST3"},
                                                            {PluginFormat::clap, "CLAP"}};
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
