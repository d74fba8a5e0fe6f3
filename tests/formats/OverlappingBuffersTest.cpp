// Outputs that overlap their inputs at an offset, as a host may hand them over, through each
// binding's entry. The plain path defines the bits of every layout: both inputs of a frame are
// read, then both outputs written, frame after frame. So the reference runs the same layout one
// frame per call, reading each input from memory just before that frame's call.

#include "tests/support/BitView.h"
#include "tests/support/FreshThread.h"
#include "tools/host/FormatInstance.h"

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

using larkvane::host::FormatInstance;
using larkvane::host::SampleSize;

// One instance through one binding, made on the calling thread: the first instance a thread
// makes of a module gets the same random seeds every time.
template <typename Sample> using MakeInstance = std::function<std::unique_ptr<FormatInstance>()>;

template <typename Sample> MakeInstance<Sample> instanceOf(const char* module) {
    return [module] {
        larkvane::host::InstanceSetup setup;
        setup.sampleSize =
            sizeof(Sample) == sizeof(float) ? SampleSize::float32 : SampleSize::float64;
        return larkvane::host::openInstance(module, setup, larkvane::host::FailurePolicy::raise);
    };
}

// A row per entry.
template <typename Sample> struct Entry {
    const char* name;
    MakeInstance<Sample> make;
};

const Entry<float> kFloatEntries[] = {
    {"VST 2.4 processReplacing", instanceOf<float>(LARKVANE_VST_MODULE)},
    {"LV2", instanceOf<float>(LARKVANE_LV2_MODULE)},
    {"LADSPA", instanceOf<float>(LARKVANE_LADSPA_MODULE)},
    {"CLAP, 32-bit buffers", instanceOf<float>(LARKVANE_CLAP_MODULE)},
    {"VST3 kSample32", instanceOf<float>(LARKVANE_VST3_MODULE)},
};

const Entry<double> kDoubleEntries[] = {
    {"VST 2.4 processDoubleReplacing", instanceOf<double>(LARKVANE_VST_MODULE)},
    {"CLAP, 64-bit buffers", instanceOf<double>(LARKVANE_CLAP_MODULE)},
    {"VST3 kSample64", instanceOf<double>(LARKVANE_VST3_MODULE)},
};

constexpr uint32_t kFrames = 216;
// Also the largest offset tested. A channel holds 216 + 2 * 2 = 220 samples; at offset -2 the
// output covers indices 0 to 215 and at +2 indices 4 to 219, so both stay inside.
constexpr int kMargin = 2;

// Each channel's memory: the input at kMargin, the output at kMargin + offset.
template <typename Sample> struct Memory {
    std::vector<Sample> channel[2];
    Memory() {
        for (int c = 0; c < 2; ++c) {
            for (uint32_t i = 0; i < kFrames + 2 * kMargin; ++i) {
                // The signal depends on the index and channel alone, so both runs start from equal
                // memory. The slow sine is twice as fast in the second channel, which makes
                // swapped channels visible. The margins are filled too and take part in the
                // comparison.
                const double t = i;
                channel[c].push_back(static_cast<Sample>(0.6 * std::sin(0.05 * t * (c + 1)) +
                                                         0.3 * std::sin(1.3 * t)));
            }
        }
    }
    // Position 0 is the first input frame, at index 2 of the vector; positions down to -kMargin
    // are valid.
    Sample* at(int c, int position) { return channel[c].data() + kMargin + position; }
};

using larkvane::test::onFreshThread;

template <typename Sample> Memory<Sample> oneBlock(const MakeInstance<Sample>& make, int offset) {
    Memory<Sample> memory;
    onFreshThread([&] {
        const auto instance = make();
        Sample* inputs[2] = {memory.at(0, 0), memory.at(1, 0)};
        Sample* outputs[2] = {memory.at(0, offset), memory.at(1, offset)};
        instance->process(inputs, outputs, kFrames);
    });
    return memory;
}

template <typename Sample>
Memory<Sample> frameByFrame(const MakeInstance<Sample>& make, int offset) {
    Memory<Sample> memory;
    onFreshThread([&] {
        const auto instance = make();
        for (int i = 0; i < static_cast<int>(kFrames); ++i) {
            Sample in[2] = {*memory.at(0, i), *memory.at(1, i)};
            Sample out[2] = {0, 0};
            Sample* inputs[2] = {&in[0], &in[1]};
            Sample* outputs[2] = {&out[0], &out[1]};
            instance->process(inputs, outputs, 1);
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
            // Compares bits, so 0.0 and -0.0 count as different while equal NaNs do not. Samples
            // no output covers are included, so a write outside the output range is found as well.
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
            const Memory<Sample> block = oneBlock<Sample>(entry.make, offset);
            const Memory<Sample> reference = frameByFrame<Sample>(entry.make, offset);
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
