// The same blocks through the three modules as their hosts load them: the VST 2.4 module through
// its entry, the LV2 and LADSPA modules through their descriptors. What a format costs on top
// of the engine shows as the difference in time per frame.

#include "vst/AEffect.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <ladspa.h>
#include <lv2/core/lv2.h>

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void* symbolOf(const char* path, const char* symbol) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL); // kept loaded for the whole run
    void* found = library != nullptr ? dlsym(library, symbol) : nullptr;
    if (found == nullptr) {
        throw std::runtime_error(std::string("cannot load ") + symbol + " from " + path);
    }
    return found;
}

// One instance of a format, with its ten controls set and its audio wired to the buffers.
class FormatInstance {
  public:
    virtual ~FormatInstance() = default;
    virtual void process(float** inputs, float** outputs, uint32_t frames) = 0;
};

intptr_t VST_CALLBACK answeringHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*,
                                    float) {
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

class VstInstance final : public FormatInstance {
  public:
    explicit VstInstance(const std::array<float, 10>& values) {
        using Entry = vst::AEffect* (*)(vst::audioMasterCallback);
        effect_ =
            reinterpret_cast<Entry>(symbolOf(LARKVANE_VST_MODULE, "VSTPluginMain"))(answeringHost);
        effect_->dispatcher(effect_, vst::effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect_->dispatcher(effect_, vst::effMainsChanged, 0, 1, nullptr, 0.0f);
        for (int32_t i = 0; i < 10; ++i) {
            effect_->setParameter(effect_, i, values[i]);
        }
    }
    ~VstInstance() override { effect_->dispatcher(effect_, vst::effClose, 0, 0, nullptr, 0.0f); }
    void process(float** inputs, float** outputs, uint32_t frames) override {
        effect_->processReplacing(effect_, inputs, outputs, static_cast<int32_t>(frames));
    }

  private:
    vst::AEffect* effect_;
};

class Lv2Instance final : public FormatInstance {
  public:
    explicit Lv2Instance(const std::array<float, 10>& values) : controls_(values) {
        descriptor_ = reinterpret_cast<LV2_Descriptor_Function>(
            symbolOf(LARKVANE_LV2_MODULE, "lv2_descriptor"))(0);
        const LV2_Feature* const features[] = {nullptr};
        handle_ = descriptor_->instantiate(descriptor_, 44100.0, "", features);
        for (uint32_t i = 0; i < 10; ++i) {
            descriptor_->connect_port(handle_, 4 + i, &controls_[i]);
        }
    }
    ~Lv2Instance() override { descriptor_->cleanup(handle_); }
    void process(float** inputs, float** outputs, uint32_t frames) override {
        for (uint32_t c = 0; c < 2; ++c) {
            descriptor_->connect_port(handle_, c, inputs[c]);
            descriptor_->connect_port(handle_, 2 + c, outputs[c]);
        }
        descriptor_->run(handle_, frames);
    }

  private:
    const LV2_Descriptor* descriptor_;
    LV2_Handle handle_;
    std::array<float, 10> controls_;
};

class LadspaInstance final : public FormatInstance {
  public:
    explicit LadspaInstance(const std::array<float, 10>& values) : controls_(values) {
        descriptor_ = reinterpret_cast<LADSPA_Descriptor_Function>(
            symbolOf(LARKVANE_LADSPA_MODULE, "ladspa_descriptor"))(0);
        handle_ = descriptor_->instantiate(descriptor_, 44100);
        for (unsigned long i = 0; i < 10; ++i) {
            descriptor_->connect_port(handle_, 4 + i, &controls_[i]);
        }
    }
    ~LadspaInstance() override { descriptor_->cleanup(handle_); }
    void process(float** inputs, float** outputs, uint32_t frames) override {
        for (unsigned long c = 0; c < 2; ++c) {
            descriptor_->connect_port(handle_, c, inputs[c]);
            descriptor_->connect_port(handle_, 2 + c, outputs[c]);
        }
        descriptor_->run(handle_, frames);
    }

  private:
    const LADSPA_Descriptor* descriptor_;
    LADSPA_Handle handle_;
    std::array<float, 10> controls_;
};

enum Format { kVst, kLv2, kLadspa };
enum Setting { kDefaults, kHeaviest };

std::unique_ptr<FormatInstance> makeInstance(Format format, Setting setting) {
    std::array<float, 10> values = {0.6f, 0.8f, 0.7f, 0.5f, 0.7f, 0.4f, 0.8f, 0.4f, 0.8f, 0.8f};
    if (setting == kHeaviest) {
        values.fill(1.0f);
    }
    switch (format) {
    case kVst:
        return std::make_unique<VstInstance>(values);
    case kLv2:
        return std::make_unique<Lv2Instance>(values);
    case kLadspa:
        return std::make_unique<LadspaInstance>(values);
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
