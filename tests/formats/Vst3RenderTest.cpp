// The VST3 module's audio against the VST 2.4 module's: the first instance of each on a thread
// renders the same bits, on both sample sizes, at odd block sizes, in place or crosswise, with
// parameter changes inside blocks (the VST 2.4 module gets the same parts with setParameter
// between them) and with blocks that only bring changes.

#include "FormatModules.h"
#include "core/ParameterTable.h"
#include "tools/host/Vst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace formattest {
namespace {

using larkvane::host::ChangePoint;
using larkvane::host::HostParameterChanges;
using larkvane::host::StereoBus;
using larkvane::host::Vst3Instance;

const std::string kModule = LARKVANE_VST3_MODULE;

// How the block's audio reaches the plug-in.
enum class Audio {
    Separate,    // four buffers
    InPlace,     // each output on its own input
    Crosswise,   // left output on the right input and the other way round
    ZeroFrames,  // buffers, but no frames
    NoBuses,     // no bus arrays at all
    NoChannels,  // buses of zero channels
    NullChannel, // the right output's pointer is null
    NoInput,     // an output bus and no input bus
    MonoInput,   // an input bus of one channel
    MonoOutput,  // an output bus of one channel
    OtherSize,   // the buffers set up, but the block says the other sample size
    UnknownSize  // the buffers set up, but the block says a size that is none
};

struct Vst3Block {
    int32_t frames;
    Audio audio = Audio::Separate;
    std::vector<ChangePoint> points = {};
};

// Blocks that bring no channel, or no frames, are flushes: they answer kResultOk like a block
// of audio. The others the module cannot run answer kInvalidArgument.
bool isFlush(const Vst3Block& block) {
    return block.frames <= 0 || block.audio == Audio::NoBuses || block.audio == Audio::NoChannels;
}

bool carriesAudio(const Vst3Block& block) {
    return block.frames > 0 && (block.audio == Audio::Separate || block.audio == Audio::InPlace ||
                                block.audio == Audio::Crosswise);
}

// The output channels a block without a stereo pair must leave silent: those it reaches, as a
// mask. A block in a size not set up may point at buffers of either size, so it reaches none.
uint64_t silencedOutputs(const Vst3Block& block) {
    if (isFlush(block)) {
        return 0;
    }
    switch (block.audio) {
    case Audio::NullChannel:
    case Audio::MonoOutput:
        return 1;
    case Audio::NoInput:
    case Audio::MonoInput:
        return 3;
    default:
        return 0;
    }
}

vst3::tresult expectedAnswer(const Vst3Block& block) {
    return carriesAudio(block) || isFlush(block) ? vst3::kResultOk : vst3::kInvalidArgument;
}

// Samples between guards of a NaN no arithmetic makes.
template <typename Sample> class Guarded {
  public:
    static constexpr std::size_t kGuard = 16;
    explicit Guarded(std::size_t frames) : frames_(frames), storage_(frames + 2 * kGuard) {
        for (Sample& s : storage_) {
            s = guard();
        }
    }
    Sample* data() { return storage_.data() + kGuard; }

    bool sameAs(const Guarded& other) const {
        return std::memcmp(storage_.data(), other.storage_.data(),
                           storage_.size() * sizeof(Sample)) == 0;
    }
    bool guardsIntact() const {
        for (std::size_t i = 0; i < kGuard; ++i) {
            if (!isGuard(storage_[i]) || !isGuard(storage_[kGuard + frames_ + i])) {
                return false;
            }
        }
        return true;
    }

  private:
    static Sample guard() {
        if constexpr (sizeof(Sample) == sizeof(float)) {
            const uint32_t bits = 0x7FC0DEADu;
            Sample s;
            std::memcpy(&s, &bits, sizeof s);
            return s;
        } else {
            const uint64_t bits = 0x7FF80000DEADBEEFull;
            Sample s;
            std::memcpy(&s, &bits, sizeof s);
            return s;
        }
    }
    static bool isGuard(Sample s) {
        const Sample g = guard();
        return std::memcmp(&s, &g, sizeof s) == 0;
    }
    std::size_t frames_;
    std::vector<Sample> storage_;
};

template <typename Sample> struct Wired {
    std::vector<std::unique_ptr<Guarded<Sample>>> buffers;
    Sample* inputs[2];
    Sample* outputs[2];
};

// A signal that differs per block, loud enough for every stage and silent every 97th frame.
template <typename Sample> Wired<Sample> wire(const Vst3Block& block, int index) {
    Wired<Sample> wired;
    const std::size_t frames = static_cast<std::size_t>(std::max(block.frames, 0));
    for (int b = 0; b < 4; ++b) {
        wired.buffers.push_back(std::make_unique<Guarded<Sample>>(frames));
    }
    Sample* l = wired.buffers[0]->data();
    Sample* r = wired.buffers[1]->data();
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) + 4096.0 * index;
        l[i] = i % 97 == 0
                   ? 0
                   : static_cast<Sample>(0.4 * std::sin(0.031 * t) + 0.2 * std::sin(0.7 * t));
        r[i] = static_cast<Sample>(-0.5 * std::sin(0.017 * t + 1.0));
    }
    wired.inputs[0] = l;
    wired.inputs[1] = r;
    switch (block.audio) {
    case Audio::InPlace:
        wired.outputs[0] = l;
        wired.outputs[1] = r;
        break;
    case Audio::Crosswise:
        wired.outputs[0] = r;
        wired.outputs[1] = l;
        break;
    default:
        wired.outputs[0] = wired.buffers[2]->data();
        wired.outputs[1] = wired.buffers[3]->data();
        break;
    }
    return wired;
}

void applyReference(const VstInstance& reference, const ChangePoint& point) {
    if (point.id < static_cast<uint32_t>(larkvane::kParameterCount)) {
        reference.setParameter(static_cast<int32_t>(point.id), static_cast<float>(point.value));
    }
}

// The VST 2.4 module as the split should drive it: the parts between the points' offsets, each
// with the points up to its start applied; points at or past the end after the block.
template <typename Sample>
void playReference(const VstInstance& reference, const Vst3Block& block, Wired<Sample>& w) {
    const int32_t frames = carriesAudio(block) ? block.frames : 0;
    std::vector<int32_t> cuts;
    for (const ChangePoint& p : block.points) {
        if (p.offset > 0 && p.offset < frames) {
            cuts.push_back(p.offset);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.push_back(frames);
    int32_t start = 0;
    for (const int32_t cut : cuts) {
        for (const ChangePoint& p : block.points) {
            if (start == 0 ? p.offset <= 0 : p.offset == start) {
                applyReference(reference, p);
            }
        }
        if (cut > start) {
            Sample* in[2] = {w.inputs[0] + start, w.inputs[1] + start};
            Sample* out[2] = {w.outputs[0] + start, w.outputs[1] + start};
            reference.process(in, out, cut - start);
        }
        start = cut;
    }
    for (const ChangePoint& p : block.points) {
        if (p.offset >= frames && (frames > 0 || p.offset > 0)) {
            applyReference(reference, p);
        }
    }
    const std::size_t length = static_cast<std::size_t>(std::max(block.frames, 0));
    for (int c = 0; c < 2; ++c) {
        if ((silencedOutputs(block) >> c & 1) != 0) {
            std::fill(w.outputs[c], w.outputs[c] + length, Sample(0));
        }
    }
}

// Plays the block and returns the silence flags of its output bus (0 without one).
template <typename Sample>
uint64_t playVst3(const Vst3Instance& plugin, const Vst3Block& block, Wired<Sample>& w,
                  std::string& problem) {
    HostParameterChanges changes(block.points);
    StereoBus<Sample> in(w.inputs[0], w.inputs[1]);
    StereoBus<Sample> out(w.outputs[0], w.outputs[1]);
    out.bus.silenceFlags = ~uint64_t{0};
    vst3::ProcessData data = larkvane::host::processData(&in, &out, block.frames, &changes);
    constexpr int32_t kOwnSize =
        sizeof(Sample) == sizeof(float) ? vst3::kSample32 : vst3::kSample64;
    switch (block.audio) {
    case Audio::NoBuses:
        data = larkvane::host::processData<Sample>(nullptr, nullptr, block.frames, &changes);
        break;
    case Audio::NoChannels:
        in.bus.numChannels = 0;
        out.bus.numChannels = 0;
        break;
    case Audio::NullChannel:
        out.channels[1] = nullptr;
        break;
    case Audio::NoInput:
        data = larkvane::host::processData<Sample>(nullptr, &out, block.frames, &changes);
        break;
    case Audio::MonoInput:
        in.bus.numChannels = 1;
        break;
    case Audio::MonoOutput:
        out.bus.numChannels = 1;
        break;
    case Audio::OtherSize:
        data.symbolicSampleSize = kOwnSize == vst3::kSample32 ? vst3::kSample64 : vst3::kSample32;
        break;
    case Audio::UnknownSize:
        data.symbolicSampleSize = 7;
        break;
    default:
        break;
    }
    const vst3::tresult result = plugin.processor()->process(data);
    if (result != expectedAnswer(block)) {
        problem = "process answered " + std::to_string(result);
    }
    return data.outputs != nullptr ? out.bus.silenceFlags : 0;
}

// Exactly the output channels the module may write that hold nothing but zeros.
template <typename Sample> uint64_t silentOutputs(const Vst3Block& block, const Wired<Sample>& w) {
    const uint64_t written = carriesAudio(block) ? 3 : silencedOutputs(block);
    const std::size_t frames = static_cast<std::size_t>(std::max(block.frames, 0));
    uint64_t silent = 0;
    for (int c = 0; c < 2; ++c) {
        const Sample* channel = w.outputs[c];
        if ((written >> c & 1) != 0 &&
            std::all_of(channel, channel + frames, [](Sample s) { return s == Sample(0); })) {
            silent |= uint64_t{1} << c;
        }
    }
    return silent;
}

// Plays the blocks on a fresh thread, where both instances are the first of their modules (or,
// after `earlier` instances of each, the next), and describes each block whose buffers differ;
// empty when all agree.
template <typename Sample>
std::vector<std::string> differences(double rate, const std::vector<Vst3Block>& blocks,
                                     int earlier = 0) {
    std::vector<std::string> found;
    std::thread([&] {
        try {
            std::vector<std::unique_ptr<VstInstance>> earlierReferences;
            std::vector<std::unique_ptr<Vst3Instance>> earlierPlugins;
            for (int k = 0; k < earlier; ++k) {
                earlierReferences.push_back(std::make_unique<VstInstance>(44100.0f));
                earlierPlugins.push_back(std::make_unique<Vst3Instance>(kModule));
            }
            VstInstance reference(static_cast<float>(rate));
            Vst3Instance plugin(kModule);
            plugin.start(rate, sizeof(Sample) == sizeof(float) ? vst3::kSample32 : vst3::kSample64);
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                const std::string where = "block " + std::to_string(b) + " (" +
                                          std::to_string(blocks[b].frames) + " frames): ";
                Wired<Sample> expected = wire<Sample>(blocks[b], static_cast<int>(b));
                Wired<Sample> got = wire<Sample>(blocks[b], static_cast<int>(b));
                playReference(reference, blocks[b], expected);
                std::string problem;
                const uint64_t flags = playVst3(plugin, blocks[b], got, problem);
                if (!problem.empty()) {
                    found.push_back(where + problem);
                }
                if (flags != silentOutputs(blocks[b], got)) {
                    found.push_back(where + "silence flags " + std::to_string(flags) +
                                    " are not those of the output");
                }
                for (std::size_t k = 0; k < got.buffers.size(); ++k) {
                    if (!got.buffers[k]->sameAs(*expected.buffers[k])) {
                        found.push_back(
                            where + "buffer " + std::to_string(k) +
                            (got.buffers[k]->guardsIntact() ? " differs" : " written outside"));
                    }
                }
            }
        } catch (const std::exception& e) {
            found.push_back(e.what());
        }
    }).join();
    return found;
}

void expectNone(const std::vector<std::string>& found) {
    for (const std::string& d : found) {
        ADD_FAILURE() << d;
    }
}

template <typename Sample> class Vst3Render : public testing::Test {};
using SampleTypes = testing::Types<float, double>;
TYPED_TEST_SUITE(Vst3Render, SampleTypes);

TYPED_TEST(Vst3Render, BlocksOfAnySizeMatchTheVst2Module) {
    const std::vector<Vst3Block> blocks = {{512}, {1}, {37}, {4096}, {3}, {1000}, {0}, {255}};
    for (const double rate : {44100.0, 48000.0, 96000.0, 22050.0, 44100.5}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        expectNone(differences<TypeParam>(rate, blocks));
    }
}

// Each instance draws its seeds where it is made: the third on a thread is the third in either
// format.
TYPED_TEST(Vst3Render, LaterInstancesOnAThreadMatchTheVst2ModulesToo) {
    expectNone(differences<TypeParam>(48000.0, {{700}, {300, Audio::Separate, {{0, 10, 0.9}}}}, 2));
}

TYPED_TEST(Vst3Render, BuffersInPlaceOrCrosswiseMatchTheVst2Module) {
    expectNone(differences<TypeParam>(44100.0, {{256, Audio::InPlace},
                                                {255, Audio::Crosswise},
                                                {128, Audio::Separate},
                                                {300, Audio::Crosswise, {{0, 100, 0.95}}},
                                                {301, Audio::InPlace, {{9, 150, 0.2}}}}));
}

// Points anywhere in the block: at its start, inside, at the last frame, at or past the end, on
// several parameters at the same offset, and several on one parameter.
TYPED_TEST(Vst3Render, ChangesInsideBlocksSplitThemAsTheVst2ModuleWouldBeDriven) {
    using larkvane::kCompres;
    using larkvane::kHSpeakr;
    using larkvane::kOutput;
    using larkvane::kSpeed;
    const std::vector<Vst3Block> blocks = {
        {512, Audio::Separate, {{kCompres, 0, 0.9}}},
        {512, Audio::Separate, {{kCompres, 100, 0.2}, {kCompres, 300, 0.95}, {kSpeed, 300, 0.1}}},
        {64, Audio::Separate, {{kOutput, 63, 1.0}}},
        {64, Audio::Separate, {{kOutput, 64, 0.3}, {kHSpeakr, 1000, 0.1}}},
        {777, Audio::Separate, {{kHSpeakr, 1, 0.5}, {kCompres, 2, 0.7}, {kCompres, 776, 0.0}}},
        {100, Audio::Separate, {{kSpeed, -5, 0.6}, {kSpeed, 0, 0.65}, {kSpeed, 50, 0.7}}},
        {1, Audio::Separate, {{kCompres, 0, 0.4}}},
        {200},
    };
    for (const double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        expectNone(differences<TypeParam>(rate, blocks));
    }
    // Eight changes in one block, one per part.
    std::vector<ChangePoint> eight;
    eight.reserve(8);
    for (int32_t k = 0; k < 8; ++k) {
        eight.push_back(
            {static_cast<vst3::ParamID>(k % larkvane::kParameterCount), 57 * k + 3, 0.1 * k});
    }
    expectNone(differences<TypeParam>(44100.0, {{512, Audio::Separate, eight}, {512}}));
}

// Ids that name no parameter are passed over; values outside 0 to 1, and NaN, are kept as the
// VST 2.4 module keeps them.
TYPED_TEST(Vst3Render, UnknownIdsAndOddValuesInChangesMatchTheVst2Module) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double value :
         {-1.0, 2.0, nan, 1e300, -1e300, 1e-320, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(value);
        expectNone(differences<TypeParam>(
            44100.0,
            {{128,
              Audio::Separate,
              {{larkvane::kParameterCount, 5, 0.1}, {0xFFFFFFFFu, 9, 0.2}, {0, 64, value}}},
             {128, Audio::Separate, {{9, 0, value}}},
             {128, Audio::Separate, {{0, 0, 0.5}, {9, 0, 0.5}}}}));
    }
}

// A block the module cannot run applies its changes and leaves the engine where it was. It
// touches no sample when it brings nothing to run (no frames, no channel) or says a sample size
// other than the one set up, whose buffers might be of either size; without a stereo pair it
// silences the outputs it reaches.
TYPED_TEST(Vst3Render, BlocksWithoutAStereoPairApplyTheirChangesAndSilenceWhatTheyReach) {
    for (const Audio audio :
         {Audio::ZeroFrames, Audio::NoBuses, Audio::NoChannels, Audio::NullChannel, Audio::NoInput,
          Audio::MonoInput, Audio::MonoOutput, Audio::OtherSize, Audio::UnknownSize}) {
        SCOPED_TRACE(static_cast<int>(audio));
        const int32_t frames = audio == Audio::ZeroFrames ? 0 : 64;
        expectNone(differences<TypeParam>(
            44100.0, {{256},
                      {frames, audio, {{0, 0, 0.95}, {3, 10, 0.1}, {3, 500, 0.2}}},
                      {256},
                      {frames, audio},
                      {0, Audio::NoBuses, {{8, 0, 0.05}}},
                      {300}}));
    }
}

// With Output at 0 the 64-bit path gives exact zeros, and the flags say so from the block on
// which they start; the 32-bit path dithers, so nothing there is ever silent.
TYPED_TEST(Vst3Render, SilenceFlagsNameExactlyTheChannelsLeftAllZeros) {
    using larkvane::kOutput;
    const std::vector<Vst3Block> blocks = {{128, Audio::Separate, {{kOutput, 0, 0.0}}},
                                           {128, Audio::InPlace},
                                           {128, Audio::Separate, {{kOutput, 64, 0.5}}},
                                           {128}};
    expectNone(differences<TypeParam>(44100.0, blocks));
    Vst3Instance plugin(kModule);
    constexpr bool wide = sizeof(TypeParam) == sizeof(double);
    plugin.start(44100.0, wide ? vst3::kSample64 : vst3::kSample32);
    std::string problem;
    Wired<TypeParam> w = wire<TypeParam>(blocks[0], 0);
    EXPECT_EQ(playVst3(plugin, blocks[0], w, problem), wide ? 3u : 0u);
    EXPECT_EQ(problem, "");
}

} // namespace
} // namespace formattest
