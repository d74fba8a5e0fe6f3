// Outputs that overlap their inputs at an offset, as a host may hand them over, through each
// binding's entry. The plain path defines the bits of every layout: both inputs of a frame are
// read, then both outputs written, frame after frame. So the reference runs the same layout one
// frame per call, reading each input from memory just before that frame's call.

#include "ClapScript.h"
#include "FormatModules.h"
#include "core/PortedPlugin.h"
#include "tests/support/BitView.h"
#include "tools/host/Vst3Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace formattest {
namespace {

// One instance through one binding, made on the calling thread: the first instance a thread
// makes of a module gets the same random seeds every time.
template <typename Sample> class Runner {
  public:
    virtual ~Runner() = default;
    virtual void run(Sample* const* inputs, Sample* const* outputs, uint32_t frames) = 0;
};

template <typename Sample> class VstRunner : public Runner<Sample> {
  public:
    void run(Sample* const* inputs, Sample* const* outputs, uint32_t frames) override {
        instance_.process(const_cast<Sample**>(inputs), const_cast<Sample**>(outputs),
                          static_cast<int32_t>(frames));
    }

  private:
    VstInstance instance_{44100.0f};
};

class PortedRunner : public Runner<float> {
  public:
    explicit PortedRunner(Format format) : instance_(format, 44100.0) {}
    void run(float* const* inputs, float* const* outputs, uint32_t frames) override {
        instance_.connect(larkvane::kPortInputLeft, inputs[0]);
        instance_.connect(larkvane::kPortInputRight, inputs[1]);
        instance_.connect(larkvane::kPortOutputLeft, outputs[0]);
        instance_.connect(larkvane::kPortOutputRight, outputs[1]);
        instance_.run(frames);
    }

  private:
    PortedInstance instance_;
};

template <typename Sample> class ClapRunner : public Runner<Sample> {
  public:
    void run(Sample* const* inputs, Sample* const* outputs, uint32_t frames) override {
        instance_.process(inputs, outputs, frames, noEvents_);
    }

  private:
    larkvane::host::ClapInstance instance_{clapModule(), 44100.0,
                                           larkvane::host::FailurePolicy::raise};
    larkvane::host::ClapEventList noEvents_;
};

template <typename Sample> class Vst3Runner : public Runner<Sample> {
  public:
    Vst3Runner() {
        instance_.start(44100.0,
                        sizeof(Sample) == sizeof(float) ? vst3::kSample32 : vst3::kSample64);
    }
    void run(Sample* const* inputs, Sample* const* outputs, uint32_t frames) override {
        larkvane::host::StereoBus<Sample> in(inputs[0], inputs[1]);
        larkvane::host::StereoBus<Sample> out(outputs[0], outputs[1]);
        larkvane::host::HostParameterChanges noChanges;
        vst3::ProcessData data =
            larkvane::host::processData(&in, &out, static_cast<int32_t>(frames), &noChanges);
        instance_.processor()->process(data);
    }

  private:
    larkvane::host::Vst3Instance instance_{LARKVANE_VST3_MODULE};
};

template <typename Sample> using MakeRunner = std::function<std::unique_ptr<Runner<Sample>>()>;

// A row per entry; the VST 3 and CLAP bindings add theirs.
template <typename Sample> struct Entry {
    const char* name;
    MakeRunner<Sample> make;
};

const Entry<float> kFloatEntries[] = {
    {"VST 2.4 processReplacing", [] { return std::make_unique<VstRunner<float>>(); }},
    {"LV2", [] { return std::make_unique<PortedRunner>(Format::Lv2); }},
    {"LADSPA", [] { return std::make_unique<PortedRunner>(Format::Ladspa); }},
    {"CLAP, 32-bit buffers", [] { return std::make_unique<ClapRunner<float>>(); }},
    {"VST3 kSample32", [] { return std::make_unique<Vst3Runner<float>>(); }},
};

const Entry<double> kDoubleEntries[] = {
    {"VST 2.4 processDoubleReplacing", [] { return std::make_unique<VstRunner<double>>(); }},
    {"CLAP, 64-bit buffers", [] { return std::make_unique<ClapRunner<double>>(); }},
    {"VST3 kSample64", [] { return std::make_unique<Vst3Runner<double>>(); }},
};

constexpr uint32_t kFrames = 216;
constexpr int kMargin = 2;

// Each channel's memory: the input at kMargin, the output at kMargin + offset.
template <typename Sample> struct Memory {
    std::vector<Sample> channel[2];
    Memory() {
        for (int c = 0; c < 2; ++c) {
            for (uint32_t i = 0; i < kFrames + 2 * kMargin; ++i) {
                const double t = i;
                channel[c].push_back(static_cast<Sample>(0.6 * std::sin(0.05 * t * (c + 1)) +
                                                         0.3 * std::sin(1.3 * t)));
            }
        }
    }
    Sample* at(int c, int position) { return channel[c].data() + kMargin + position; }
};

void onFreshThread(const std::function<void()>& work) {
    std::thread(work).join();
}

template <typename Sample> Memory<Sample> oneBlock(const MakeRunner<Sample>& make, int offset) {
    Memory<Sample> memory;
    onFreshThread([&] {
        const auto runner = make();
        Sample* inputs[2] = {memory.at(0, 0), memory.at(1, 0)};
        Sample* outputs[2] = {memory.at(0, offset), memory.at(1, offset)};
        runner->run(inputs, outputs, kFrames);
    });
    return memory;
}

template <typename Sample> Memory<Sample> frameByFrame(const MakeRunner<Sample>& make, int offset) {
    Memory<Sample> memory;
    onFreshThread([&] {
        const auto runner = make();
        for (int i = 0; i < static_cast<int>(kFrames); ++i) {
            Sample in[2] = {*memory.at(0, i), *memory.at(1, i)};
            Sample out[2] = {0, 0};
            Sample* inputs[2] = {&in[0], &in[1]};
            Sample* outputs[2] = {&out[0], &out[1]};
            runner->run(inputs, outputs, 1);
            *memory.at(0, i + offset) = out[0];
            *memory.at(1, i + offset) = out[1];
        }
    });
    return memory;
}

template <typename Sample> int differingSamples(const Memory<Sample>& a, const Memory<Sample>& b) {
    int differing = 0;
    for (int c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < a.channel[c].size(); ++i) {
            differing +=
                larkvane::test::bitsOf(a.channel[c][i]) != larkvane::test::bitsOf(b.channel[c][i]);
        }
    }
    return differing;
}

template <typename Sample, std::size_t N>
void expectThePlainBitsAtEveryOffset(const Entry<Sample> (&entries)[N]) {
    for (const Entry<Sample>& entry : entries) {
        for (int offset = -kMargin; offset <= kMargin; ++offset) {
            SCOPED_TRACE(testing::Message()
                         << entry.name << ", output at input " << std::showpos << offset);
            const Memory<Sample> block = oneBlock(entry.make, offset);
            const Memory<Sample> reference = frameByFrame(entry.make, offset);
            EXPECT_EQ(differingSamples(block, reference), 0)
                << "of " << 2 * (kFrames + 2 * kMargin) << " samples";
        }
    }
}

TEST(OverlappingBuffers, EveryOffsetGivesThePlainPathsBitsThroughEveryEntry) {
    expectThePlainBitsAtEveryOffset(kFloatEntries);
    expectThePlainBitsAtEveryOffset(kDoubleEntries);
}

} // namespace
} // namespace formattest
