// The CLAP module as a CLAP host drives it, through clap_entry only: what it announces, its
// renders against the VST 2.4 module's, parameters, state through awkward streams, and calls a
// host should not make. Buffers and streams sit between guard zones.

#include "ClapScript.h"
#include "ClapStream.h"
#include "FormatModules.h"
#include "core/ParameterTable.h"
#include "core/StateChunk.h"
#include "tests/support/BitView.h"
#include "tests/support/FreshThread.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/UnusualValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace formattest {
namespace {

// Unsigned like CLAP's counts and ids. As an id or index it is the first one past the end, which
// the tests below use as the nearest invalid value.
constexpr uint32_t kParameters = larkvane::kParameterCount;
constexpr std::size_t kChunk = larkvane::kChunkSize;

using larkvane::host::ClapEventList;
using larkvane::host::ClapInstance;
using larkvane::host::FailurePolicy;
using larkvane::test::bitsOf;
using larkvane::test::GuardedBuffer;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An empty list passes. ADD_FAILURE does not stop the test, so every differing block is reported,
// together with the caller's trace of rate, path or value.
void expectSame(const std::vector<std::string>& differences) {
    for (const std::string& d : differences) {
        ADD_FAILURE() << d;
    }
}

using larkvane::test::onFreshThread;

// The factory must stay callable after the last deinit: CountsInitAndDeinit asks it for a count at
// that point and expects 0, not a crash.
const clap::PluginFactory& factory() {
    return clapModule().factory();
}

TEST(ClapEntry, DescribesOnePluginUnderItsStableId) {
    const clap::PluginEntry& entry = clapModule().entry();
    EXPECT_EQ(entry.version.major, 1u);
    EXPECT_EQ(entry.getFactory("clap.preset-discovery-factory/2"), nullptr);
    EXPECT_EQ(entry.getFactory(nullptr), nullptr);
    ASSERT_EQ(factory().getPluginCount(&factory()), 1u);
    // Index 1 is the first past the end, as the count is 1.
    EXPECT_EQ(factory().getPluginDescriptor(&factory(), 1), nullptr);
    const clap::PluginDescriptor* d = factory().getPluginDescriptor(&factory(), 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, "moorwright.larkvane");
    EXPECT_STREQ(d->name, "Larkvane");
    EXPECT_STREQ(d->vendor, "Moorwright");
    EXPECT_STREQ(d->pluginVersion, "1.0.0");
    std::vector<std::string> features;
    // The feature list has no length; a null pointer ends it. The comparison below also fixes the
    // order of the entries.
    for (const char* const* f = d->features; *f != nullptr; ++f) {
        features.push_back(*f);
    }
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "distortion", "stereo"}));
    // One id with a suffix, one cut short, one empty and one null: an id must match as a whole,
    // and null must be checked before any string comparison.
    for (const char* id :
         {"moorwright.larkvane.x", "moorwright", "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(factory().createPlugin(&factory(), larkvane::host::silentClapHost(), id),
                  nullptr);
    }
    EXPECT_EQ(factory().createPlugin(&factory(), nullptr, d->id), nullptr);
}

// init and deinit may nest: the factory stays until the last deinit, and a deinit too many
// changes nothing.
TEST(ClapEntry, CountsInitAndDeinit) {
    // The shared module holds one init already, so the count runs 1, 2, 1, 0 through the next
    // calls. The surplus deinit must leave it at 0: if it fell to -1, the init after it would only
    // reach 0 and the factory would still report no plug-ins.
    const clap::PluginEntry& entry = clapModule().entry();
    ASSERT_TRUE(entry.init(LARKVANE_CLAP_MODULE));
    entry.deinit();
    EXPECT_NE(entry.getFactory("clap.plugin-factory"), nullptr); // the module's own init is open
    entry.deinit();
    EXPECT_EQ(entry.getFactory("clap.plugin-factory"), nullptr);
    EXPECT_EQ(factory().getPluginCount(&factory()), 0u);
    EXPECT_EQ(
        factory().createPlugin(&factory(), larkvane::host::silentClapHost(), "moorwright.larkvane"),
        nullptr);
    entry.deinit(); // one too many
    // Also brings the shared module back to one open init, which the other tests in this process
    // rely on.
    ASSERT_TRUE(entry.init(LARKVANE_CLAP_MODULE));
    EXPECT_EQ(factory().getPluginCount(&factory()), 1u);
}

TEST(ClapExtensions, StereoPortsTenParametersStateNoLatencyEndlessTail) {
    onFreshThread([] {
        const ClapInstance instance(clapModule(), 44100.0, FailurePolicy::raise);
        const clap::Plugin* p = instance.plugin();
        for (const char* id : {"clap.gui.x", "clap.note-ports", "clap.render", "clap.params.x", "",
                               static_cast<const char*>(nullptr)}) {
            EXPECT_EQ(p->getExtension(p, id), nullptr) << (id != nullptr ? id : "null");
        }
        const auto* ports =
            static_cast<const clap::PluginAudioPorts*>(p->getExtension(p, "clap.audio-ports"));
        ASSERT_NE(ports, nullptr);
        for (const bool isInput : {true, false}) {
            ASSERT_EQ(ports->count(p, isInput), 1u);
            clap::AudioPortInfo info;
            EXPECT_FALSE(ports->get(p, 1, isInput, &info));
            EXPECT_FALSE(ports->get(p, 0, isInput, nullptr));
            ASSERT_TRUE(ports->get(p, 0, isInput, &info));
            EXPECT_EQ(info.channelCount, 2u);
            // Masked, so that further port flags would not fail the test; the parameter flags
            // below are compared exactly.
            EXPECT_EQ(info.flags & (clap::kPortIsMain | clap::kPortSupports64Bits),
                      clap::kPortIsMain | clap::kPortSupports64Bits);
            EXPECT_STREQ(info.portType, "stereo");
            // A port's in-place partner is named by its id on the opposite side. Input and output
            // use the same id, so each names its own, and a host may give both one buffer.
            EXPECT_EQ(info.inPlacePair, info.id);
        }
        EXPECT_EQ(instance.params().count(p), kParameters);
        for (uint32_t i = 0; i < kParameters; ++i) {
            clap::ParamInfo info;
            ASSERT_TRUE(instance.params().getInfo(p, i, &info));
            const larkvane::ParameterInfo& row = larkvane::kParameterTable[i];
            // Id and table index are the same number, which lets the tests pass constants such as
            // kCompres to both modules.
            EXPECT_EQ(info.id, i);
            EXPECT_STREQ(info.name, row.name);
            EXPECT_EQ(info.flags, clap::kParamIsAutomatable); // not read-only, not stepped
            EXPECT_EQ(info.minValue, 0.0);
            EXPECT_EQ(info.maxValue, 1.0);
            // Every float widens to a double exactly, so equality is the right check and needs no
            // tolerance.
            EXPECT_EQ(info.defaultValue, static_cast<double>(row.defaultValue));
            EXPECT_EQ(instance.parameter(i), info.defaultValue);
        }
        clap::ParamInfo info;
        EXPECT_FALSE(instance.params().getInfo(p, kParameters, &info));
        const auto* latency =
            static_cast<const clap::PluginLatency*>(p->getExtension(p, "clap.latency"));
        const auto* tail = static_cast<const clap::PluginTail*>(p->getExtension(p, "clap.tail"));
        ASSERT_NE(latency, nullptr);
        ASSERT_NE(tail, nullptr);
        EXPECT_EQ(latency->get(p), 0u);
        // CLAP reads any tail of INT32_MAX or more as infinite.
        EXPECT_GE(tail->get(p), static_cast<uint32_t>(INT32_MAX));
    });
}

// The first instance on a thread renders the VST 2.4 module's bits, on both paths, at odd block
// sizes, with events anywhere in a block, at its last frame and past its end.
TEST(ClapRender, MatchesTheVstModuleWithEventsInsideBlocks) {
    // Each entry is a frame count, a wiring and changes of frame, id and value. Frame 36 of 37 is
    // a last frame; frame 3 of 3 and frame 5000 of 1000 lie past the end. The two kOutput changes
    // on frame 1 test that order is kept within one frame, and the block of 0 frames carries a
    // change with no audio.
    const std::vector<ClapBlock> blocks = {
        {512},
        {0, Wiring::Separate, {{0, larkvane::kSpeed, 0.1}}},
        {1},
        {37, Wiring::Separate, {{0, larkvane::kCompres, 0.9}, {36, larkvane::kHigh, 0.2}}},
        {4096,
         Wiring::InPlace,
         {{1, larkvane::kOutput, 1.0},
          {1, larkvane::kOutput, 0.7},
          {100, larkvane::kSub, 0.0},
          {4095, larkvane::kMid, 0.9}}},
        {3, Wiring::Crosswise, {{2, larkvane::kHSpeakr, 0.3}, {3, larkvane::kLSpeakr, 1.0}}},
        {1000, Wiring::Separate, {{999, larkvane::kCompres, 0.0}, {5000, larkvane::kLow, 0.1}}},
        {333, Wiring::SharedOutput},
        {8, Wiring::SharedInput, {{0, larkvane::kPresnce, 0.0}, {7, larkvane::kPresnce, 1.0}}},
    };
    for (const bool doublePath : {false, true}) {
        // All four rates, 22050.5 included, are exact as floats, so the VST 2.4 side, which takes
        // its rate as a float, runs at the same rate as the CLAP side.
        for (const double rate : {44100.0, 48000.0, 96000.0, 22050.5}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << (doublePath ? 64 : 32) << " bit");
            expectSame(clapDifferences({rate, doublePath, 0, blocks}));
        }
    }
}

// Eight changes split one block into nine parts, every one on its own frame.
TEST(ClapRender, EightChangesInOneBlockMatchTheParts) {
    ClapBlock block{2048};
    for (uint32_t k = 0; k < 8; ++k) {
        // The changes fall on frames 100, 340, 580 and so on to 1780, each on another parameter,
        // with values from 0.0 to 0.7. The parts are 100 frames, seven times 240, and the last
        // 268.
        block.changes.push_back({100 + 240 * k, k % kParameters, 0.1 * k});
    }
    // The block of 64 frames after it has no changes: it shows that the values and the engine's
    // state carry over correctly from the split block.
    expectSame(clapDifferences({44100.0, false, 0, {block, {64}}}));
    expectSame(clapDifferences({44100.0, true, 0, {block, {64}}}));
}

// The n-th instance made on a thread starts from the seeds of the n-th VST 2.4 instance.
TEST(ClapRender, LaterInstancesOnAThreadMatchTheVstModuleToo) {
    // With 1 and 2 earlier instances, the second and the third on the thread are compared. The
    // block of 0 frames between the other two must not advance the engine.
    for (const int earlier : {1, 2}) {
        expectSame(clapDifferences({48000.0, false, earlier, {{700}, {0}, {123}}}));
    }
}

// Values a host should not send, and ids it should not use: stored as the VST 2.4 module stores
// them, or passed over.
TEST(ClapRender, UnusualValuesAndUnknownIdsMatchTheVstModule) {
    for (const float value : larkvane::test::kUnusualParameterValues) {
        SCOPED_TRACE(testing::Message() << "value " << value);
        // The change lands on frame 10 of the first block; the second block then plays with the
        // stored value from its first frame.
        expectSame(
            clapDifferences({44100.0,
                             false,
                             0,
                             {{64, Wiring::Separate, {{10, larkvane::kCompres, value}}}, {64}}}));
    }
    // 1e300 does not fit a float, and C++ leaves such a narrowing undefined, so the range has to
    // be dealt with before the conversion. The ids are the first past the end and two with the top
    // bit set: read as signed numbers those are negative, and would pass a check made only against
    // the upper bound.
    expectSame(clapDifferences({44100.0,
                                false,
                                0,
                                {{64,
                                  Wiring::Separate,
                                  {{3, larkvane::kOutput, 1e300},
                                   {5, larkvane::kSub, -1e300},
                                   {9, larkvane::kSpeed, kNaN},
                                   {20, kParameters, 0.5},
                                   {30, 0xFFFFFFFFu, 0.5},
                                   {40, 0x80000000u, 0.5}}},
                                 {64}}}));
}

// Stored values read back as the VST 2.4 module's getParameter reads them: the same bits.
TEST(ClapParams, StoredValuesReadBackAsTheVstModuleKeepsThem) {
    onFreshThread([] {
        const VstInstance vst(44100.0f);
        const ClapInstance clap(clapModule(), 44100.0, FailurePolicy::raise);
        for (const float value : larkvane::test::kUnusualParameterValues) {
            vst.setParameter(larkvane::kMid, value);
            clap.setParameter(larkvane::kMid, value);
            const double read = clap.parameter(larkvane::kMid);
            // Bits are compared because a NaN never equals itself and -0.0 equals 0.0: a plain
            // comparison would fail on the first and miss the second.
            EXPECT_EQ(bitsOf(static_cast<float>(read)), bitsOf(vst.getParameter(larkvane::kMid)))
                << value;
            // The value read must be a widened float: narrowing it and widening it again may not
            // change a bit.
            EXPECT_EQ(bitsOf(static_cast<double>(static_cast<float>(read))), bitsOf(read)) << value;
        }
        // 7.0 lies outside the parameter range, so it shows that the refused calls did not write
        // to the output.
        double out = 7.0;
        EXPECT_FALSE(clap.params().getValue(clap.plugin(), kParameters, &out));
        EXPECT_FALSE(clap.params().getValue(clap.plugin(), 0, nullptr));
        EXPECT_EQ(out, 7.0);
    });
}

// value_to_text writes the VST 2.4 module's display text, within the capacity the host gives.
TEST(ClapParams, TextsAreTheVstDisplayTextsWithinTheHostsCapacity) {
    onFreshThread([] {
        const VstInstance vst(44100.0f);
        const ClapInstance clap(clapModule(), 44100.0, FailurePolicy::raise);
        std::vector<float> values(std::begin(larkvane::test::kUnusualParameterValues),
                                  std::end(larkvane::test::kUnusualParameterValues));
        for (int k = 0; k <= 100; ++k) {
            values.push_back(static_cast<float>(k) / 100.0f);
        }
        for (const float value : values) {
            // The VST 2.4 display shows the stored value, so it has to be set first; the CLAP call
            // formats the value it is handed.
            vst.setParameter(larkvane::kLow, value);
            EXPECT_EQ(clap.valueText(larkvane::kLow, value), vst.parameterDisplay(larkvane::kLow))
                << value;
        }
        // A capacity of 1 has room for the terminator alone. A text that does not fit is cut and
        // still counts as success, but it must end inside the buffer.
        for (const uint32_t capacity : {1u, 2u, 4u, 8u}) {
            GuardedBuffer text(capacity);
            ASSERT_TRUE(
                clap.params().valueToText(clap.plugin(), 0, 0.123456, text.data(), capacity));
            EXPECT_TRUE(text.guardsIntact()) << capacity;
            EXPECT_TRUE(text.terminated()) << capacity;
        }
        // A capacity of 0 leaves no room even for the terminator, so the call must fail without
        // writing. A bad id or a null buffer is refused in the same way.
        GuardedBuffer none(4);
        EXPECT_FALSE(clap.params().valueToText(clap.plugin(), 0, 0.5, none.data(), 0));
        EXPECT_FALSE(clap.params().valueToText(clap.plugin(), kParameters, 0.5, none.data(), 4));
        EXPECT_FALSE(clap.params().valueToText(clap.plugin(), 0, 0.5, nullptr, 4));
        EXPECT_TRUE(none.untouched());
    });
}

// text_to_value reads what a user types and every text the plug-in shows, into 0..1: never a
// NaN, which the host would send back as a value.
TEST(ClapParams, TextsReadBackIntoTheRange) {
    onFreshThread([] {
        const ClapInstance clap(clapModule(), 44100.0, FailurePolicy::raise);
        struct Case {
            const char* text;
            bool parsed;
            double value;
        };
        // Numbers outside the range are clamped, infinities included: "2" and "inf" give 1, "-3"
        // and "-inf" give 0. Spaces around a number are accepted, but anything else left after it,
        // as in "0.5x", refuses the whole text.
        const Case cases[] = {
            {"0.5", true, 0.5},   {" .5 ", true, 0.5},    {"1", true, 1.0},    {"5e-1", true, 0.5},
            {"0.25", true, 0.25}, {"2", true, 1.0},       {"-3", true, 0.0},   {"inf", true, 1.0},
            {"-inf", true, 0.0},  {"1.0e+07", true, 1.0}, {"nan", false, 0.0}, {"", false, 0.0},
            {"0.5x", false, 0.0}, {"half", false, 0.0},
        };
        for (const Case& c : cases) {
            // No parsed result can be -7.0, so a refused text that still wrote a value would show.
            double value = -7.0;
            EXPECT_EQ(clap.params().textToValue(clap.plugin(), 0, c.text, &value), c.parsed)
                << c.text;
            EXPECT_EQ(value, c.parsed ? c.value : -7.0) << c.text;
        }
        double value = -7.0;
        EXPECT_FALSE(clap.params().textToValue(clap.plugin(), 0, nullptr, &value));
        EXPECT_FALSE(clap.params().textToValue(clap.plugin(), kParameters, "0.5", &value));
        EXPECT_FALSE(clap.params().textToValue(clap.plugin(), 0, "0.5", nullptr));
        EXPECT_EQ(value, -7.0);
        // Cutting at six decimals loses less than 0.000001, and rounding to a float adds far less
        // than that for values up to 1, so the tolerance of 0.000002 holds at every step.
        for (int k = 0; k <= 1000; ++k) {
            const float stored = static_cast<float>(k) / 1000.0f;
            const std::string text = clap.valueText(larkvane::kSpeed, stored);
            ASSERT_TRUE(
                clap.params().textToValue(clap.plugin(), larkvane::kSpeed, text.c_str(), &value))
                << text;
            // The text keeps six decimals, cut rather than rounded, of a float.
            EXPECT_NEAR(value, stored, 2e-6) << text;
        }
    });
}

// Reads all values in id order. The callers compare the lists with ==, which a NaN would always
// fail, so it suits only states without one; the test of wild values compares bits instead.
std::vector<double> parametersOf(const ClapInstance& clap) {
    std::vector<double> values;
    for (uint32_t i = 0; i < kParameters; ++i) {
        values.push_back(clap.parameter(i));
    }
    return values;
}

// The state is the VST 2.4 chunk, written and read whatever a stream moves per call.
TEST(ClapState, RoundTripsAsTheVstChunkThroughStreamsOfAnyStep) {
    onFreshThread([] {
        const VstInstance vst(44100.0f);
        const ClapInstance from(clapModule(), 44100.0, FailurePolicy::raise);
        for (uint32_t i = 0; i < kParameters; ++i) {
            // Every parameter gets its own value, 0.05, 0.14, 0.23 and so on, so two swapped ones
            // would be noticed. All lie inside 0..1, where the clamping on load changes nothing.
            const float value = 0.05f + 0.09f * static_cast<float>(i);
            vst.setParameter(static_cast<int32_t>(i), value);
            from.setParameter(i, value);
        }
        // Steps of 1, 3 and 7 bytes split floats between calls, kChunk - 1 leaves a single byte
        // for a second call, and 4096 offers more than the whole chunk at once.
        for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{7}, kChunk - 1,
                                       kChunk, std::size_t{4096}}) {
            SCOPED_TRACE(testing::Message() << step << " bytes per call");
            ClapStream saved;
            saved.step = step;
            const clap::OutputStream out = saved.output();
            ASSERT_TRUE(from.state().save(from.plugin(), &out));
            EXPECT_EQ(saved.bytes, vst.chunk());

            // A new instance holds the defaults, so equal values afterwards can only come from the
            // load.
            const ClapInstance to(clapModule(), 44100.0, FailurePolicy::raise);
            ClapStream reading{saved.bytes};
            reading.step = step;
            const clap::InputStream in = reading.input();
            ASSERT_TRUE(to.state().load(to.plugin(), &in));
            EXPECT_TRUE(reading.guardsHeld);
            EXPECT_EQ(parametersOf(to), parametersOf(from));
        }
    });
}

// Short, long, failing or lying streams: false, and every value stays as it was. Values out of
// range in a good chunk come back clamped, as the VST 2.4 module restores them.
TEST(ClapState, BadStreamsChangeNothing) {
    onFreshThread([] {
        const VstInstance vst(44100.0f);
        const ClapInstance clap(clapModule(), 44100.0, FailurePolicy::raise);
        const std::vector<double> before = parametersOf(clap);
        // A chunk of the right length whose values are finite and in range: what gets refused
        // below is the length or the stream's behaviour, never the values.
        const std::vector<uint8_t> good(kChunk, 0x3F); // each value 0.74805...
        struct Case {
            const char* what;
            std::vector<uint8_t> bytes;
            std::size_t failAt;
            bool overclaim;
        };
        // One byte too many can only be noticed by reading on after a full chunk. In the failure
        // at the end, all of the chunk's bytes have arrived before the error, so values may be
        // stored only once the end of the stream is confirmed.
        const Case cases[] = {
            {"empty", {}, SIZE_MAX, false},
            {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), SIZE_MAX, false},
            {"one byte long", std::vector<uint8_t>(kChunk + 1, 0x3F), SIZE_MAX, false},
            {"a failure at byte 20", good, 20, false},
            {"a failure at the end", good, kChunk, false},
            {"more bytes than asked for", good, SIZE_MAX, true},
        };
        for (const Case& c : cases) {
            ClapStream stream{c.bytes};
            // At most 5 bytes per call, so a load takes several calls and floats are split between
            // them; the failure at byte 20 comes after at least four good reads.
            stream.step = 5;
            stream.failAt = c.failAt;
            stream.overclaim = c.overclaim;
            const clap::InputStream in = stream.input();
            EXPECT_FALSE(clap.state().load(clap.plugin(), &in)) << c.what;
            EXPECT_EQ(parametersOf(clap), before) << c.what;
        }
        // The stream exists but its read function is null, which must be checked before the call.
        const clap::InputStream noRead = {nullptr, nullptr};
        EXPECT_FALSE(clap.state().load(clap.plugin(), &noRead));
        EXPECT_FALSE(clap.state().load(clap.plugin(), nullptr));
        EXPECT_EQ(parametersOf(clap), before);

        // With 8 bytes per call, the failure comes on the first write, after one write, or after
        // four.
        for (const std::size_t failAt : {0, 8, 32}) {
            ClapStream sink;
            sink.step = 8;
            sink.failAt = failAt;
            const clap::OutputStream out = sink.output();
            EXPECT_FALSE(clap.state().save(clap.plugin(), &out)) << failAt;
        }
        // A write that takes 0 bytes must count as a failure: a loop that only waits for the rest
        // to go out would never end.
        ClapStream stuck;
        stuck.step = 0; // takes nothing, for ever
        const clap::OutputStream out = stuck.output();
        EXPECT_FALSE(clap.state().save(clap.plugin(), &out));
        EXPECT_FALSE(clap.state().save(clap.plugin(), nullptr));

        // Only the first four values are replaced and the length stays right, so the chunk is
        // accepted. Both modules get the same bytes, and the stored results are compared as bits.
        std::vector<uint8_t> wild = vst.chunk();
        const float unusual[] = {2.0f, -1.0f, NAN, INFINITY};
        std::memcpy(wild.data(), unusual, sizeof unusual);
        vst.setChunk(wild);
        ClapStream stream{wild};
        const clap::InputStream in = stream.input();
        ASSERT_TRUE(clap.state().load(clap.plugin(), &in));
        for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
            EXPECT_EQ(bitsOf(static_cast<float>(clap.parameter(i))), bitsOf(vst.getParameter(i)));
        }
    });
}

// A block of zero frames, or one without usable buffers, applies its events and moves nothing
// else: the next block sounds as the VST 2.4 module's with the values set before it.
TEST(ClapProcess, NoFramesOrNoBuffersApplyTheEventsOnly) {
    expectSame(
        clapDifferences({44100.0,
                         false,
                         0,
                         {{100}, {0, Wiring::Separate, {{0, larkvane::kCompres, 0.95}}}, {100}}}));
    onFreshThread([] {
        const VstInstance vst(44100.0f);
        const ClapInstance clap(clapModule(), 44100.0, FailurePolicy::raise);
        // Input and output share these two channels, so the good buffer below is also an in-place
        // one.
        GuardedSamples left(64), right(64);
        float* channels[2] = {left.data(), right.data()};
        float* missing[2] = {left.data(), nullptr};
        ClapEventList events;
        // Frame 5 lies inside the 64 frames, but no audio is rendered up to it: the event must be
        // applied even so.
        events.add(5, larkvane::kOutput, 0.3);
        const clap::AudioBuffer stereo = {channels, nullptr, 2, 0, 0};
        const clap::AudioBuffer mono = {channels, nullptr, 1, 0, 0};
        const clap::AudioBuffer holed = {missing, nullptr, 2, 0, 0};
        // The channel count says 2 while both the 32-bit and the 64-bit channel lists are null, so
        // the count alone does not prove that there is data.
        const clap::AudioBuffer empty = {nullptr, nullptr, 2, 0, 0};
        clap::AudioBuffer out = stereo;
        struct Case {
            const char* what;
            const clap::AudioBuffer* in;
            clap::AudioBuffer* out;
            uint32_t ports;
        };
        clap::AudioBuffer holedOut = holed, emptyOut = empty, monoOut = mono;
        const Case cases[] = {
            {"no ports", nullptr, nullptr, 0},        {"port counts of 0", &stereo, &out, 0},
            {"a null port list", nullptr, &out, 1},   {"one channel", &mono, &monoOut, 1},
            {"a null channel", &holed, &holedOut, 1}, {"no sample data", &empty, &emptyOut, 1},
        };
        for (const Case& c : cases) {
            // Set back before each case, so that each one has to apply the event itself; otherwise
            // the 0.3 from the first case would satisfy all the others.
            clap.setParameter(larkvane::kOutput, 0.8);
            const clap::Process process = {-1,      64,      nullptr,       c.in,   c.out,
                                           c.ports, c.ports, events.list(), nullptr};
            EXPECT_EQ(clap.process(process), clap::kProcessError) << c.what;
            // The event's double 0.3 is kept as a float, about 0.300000012 when widened, so the
            // comparison is with 0.3f and not with 0.3.
            EXPECT_EQ(clap.parameter(larkvane::kOutput), static_cast<double>(0.3f)) << c.what;
            EXPECT_TRUE(left.guardsIntact() && right.guardsIntact()) << c.what;
        }
        EXPECT_EQ(clap.plugin()->process(clap.plugin(), nullptr), clap::kProcessError);
        // The engine did not move: the next block is the VST module's first.
        vst.setParameter(larkvane::kOutput, 0.3f);
        // The same block and index give the same input signal. Two sets are needed because each
        // module writes into its own buffers.
        WiredBlock expected = wireBlock({64}, 0);
        WiredBlock got = wireBlock({64}, 0);
        vst.process(expected.inputs.data(), expected.outputs.data(), 64);
        EXPECT_EQ(clap.process(got.inputs.data(), got.outputs.data(), 64, ClapEventList()),
                  clap::kProcessContinue);
        for (std::size_t k = 0; k < got.buffers.size(); ++k) {
            EXPECT_TRUE(got.buffers[k]->sameAs(*expected.buffers[k])) << k;
        }
    });
}

// Calls out of the life cycle's order get an answer and change nothing they should not.
TEST(ClapLifecycle, CallsOutOfOrderAreRefused) {
    onFreshThread([] {
        // Created by hand, because this test makes the life cycle calls itself and in the wrong
        // order.
        const clap::Plugin* p = factory().createPlugin(&factory(), larkvane::host::silentClapHost(),
                                                       "moorwright.larkvane");
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->init(p));
        EXPECT_FALSE(p->startProcessing(p)); // not active
        GuardedSamples left(16), right(16);
        float* channels[2] = {left.data(), right.data()};
        clap::AudioBuffer in = {channels, nullptr, 2, 0, 0}, out = in;
        // Both event lists are null. The successful process call below shows that this is taken as
        // a block without events.
        const clap::Process process = {-1, 16, nullptr, &in, &out, 1, 1, nullptr, nullptr};
        EXPECT_EQ(p->process(p, &process), clap::kProcessError); // no rate yet
        ASSERT_TRUE(p->activate(p, 48000.0, 1, 16));
        // An active plug-in has to be deactivated before it can take another rate.
        EXPECT_FALSE(p->activate(p, 44100.0, 1, 16));
        ASSERT_TRUE(p->startProcessing(p));
        EXPECT_EQ(p->process(p, &process), clap::kProcessContinue);
        EXPECT_TRUE(left.guardsIntact() && right.guardsIntact());
        p->onMainThread(p);
        p->destroy(p); // still active and processing: a host may forget to stop
    });
}

// reset clears the engine's memories back to where the instance started, seeds included: what
// follows sounds like a fresh instance, with the settings kept.
TEST(ClapLifecycle, ResetSoundsLikeAFreshInstanceWithTheSettingsKept) {
    onFreshThread([] {
        const ClapInstance clap(clapModule(), 44100.0, FailurePolicy::raise);
        // Set before the first block, so that the first and the repeated block play with the same
        // settings.
        clap.setParameter(larkvane::kCompres, 0.9);
        WiredBlock first = wireBlock({300}, 0);
        clap.process(first.inputs.data(), first.outputs.data(), 300, ClapEventList());
        // A second, different signal moves the engine further from its start, so reset has more
        // than one block's state to undo.
        WiredBlock second = wireBlock({300}, 1);
        clap.process(second.inputs.data(), second.outputs.data(), 300, ClapEventList());
        clap.plugin()->reset(clap.plugin());
        EXPECT_EQ(clap.parameter(larkvane::kCompres), static_cast<double>(0.9f));
        // The signal of block 0 again. Its output can match the first block's bit for bit only if
        // filters, dither and seeds all went back to their starting state.
        WiredBlock again = wireBlock({300}, 0);
        clap.process(again.inputs.data(), again.outputs.data(), 300, ClapEventList());
        for (std::size_t k = 0; k < again.buffers.size(); ++k) {
            EXPECT_TRUE(again.buffers[k]->sameAs(*first.buffers[k])) << k;
        }
    });
}

// The output's constant flags are cleared: dither keeps every channel moving.
TEST(ClapProcess, OutputsAreNeverFlaggedConstant) {
    onFreshThread([] {
        const ClapInstance clap(clapModule(), 44100.0, FailurePolicy::raise);
        GuardedSamples left(32), right(32);
        float* channels[2] = {left.data(), right.data()};
        // Silence is the input most likely to yield a constant output, and here it is processed in
        // place.
        for (uint32_t i = 0; i < 32; ++i) {
            left.data()[i] = right.data()[i] = 0.0f;
        }
        // The last field has one bit per channel, so 3 marks both as constant. This is true of the
        // silent input; the output starts with the same 3, so the test fails if the plug-in leaves
        // its flags alone.
        clap::AudioBuffer in = {channels, nullptr, 2, 0, 3};
        clap::AudioBuffer out = {channels, nullptr, 2, 0, 3};
        const clap::Process process = {-1, 32, nullptr, &in, &out, 1, 1, nullptr, nullptr};
        EXPECT_EQ(clap.process(process), clap::kProcessContinue);
        EXPECT_EQ(out.constantMask, 0u);
    });
}

} // namespace
} // namespace formattest
