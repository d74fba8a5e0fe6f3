// The engine as the process callback plays it, without a server: what bypass, mute and a mono
// input do to a period, and that a change reaches the audio whole and from the next period.

#include "tools/live/LiveEngine.h"
#include "core/FactoryPresets.h"
#include "core/PluginCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using larkvane::ParameterValues;
using larkvane::live::Cycle;
using larkvane::live::LiveEngine;

// Period length for all the engine tests: it sizes the buffers and is the step between the frame
// times of consecutive periods.
constexpr int kPeriod = 64;

// Buffers for one period. The members are initialised in declaration order, so in1 has its kPeriod
// elements before the others copy it; outputs start as zeros.
struct Period {
    std::vector<float> in1 = std::vector<float>(kPeriod), in2 = in1, out1 = in1, out2 = in1;
    explicit Period(int seed) {
        for (int i = 0; i < kPeriod; ++i) {
            // The two inputs use different moduli and scales, so swapped or merged channels show
            // up in a comparison. With seed 3 the first samples are (3 - 15) * 0.01 = -0.12 and (3
            // - 8) * 0.02 = -0.10.
            in1[static_cast<std::size_t>(i)] = 0.01f * static_cast<float>((i * 7 + seed) % 31 - 15);
            in2[static_cast<std::size_t>(i)] = 0.02f * static_cast<float>((i * 5 + seed) % 17 - 8);
        }
    }
    Cycle cycle(uint32_t frameTime) {
        // The cycle only points into this object's vectors, so the Period must outlive the process
        // call. Processing again feeds the same input and overwrites the outputs.
        return {in1.data(), in2.data(), out1.data(), out2.data(), kPeriod, frameTime};
    }
};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    // Comparing bytes is stricter than comparing floats: -0.0 differs from 0.0, so a rounding or
    // sign difference fails too.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Engines made on fresh threads, each the first of its thread, as the app's is.
template <typename Body> void onFreshThread(Body body) {
    // Joining before returning lets the bodies capture the test's locals by reference and lets the
    // test read them afterwards without a lock.
    std::thread(body).join();
}

TEST(LiveEngine, BypassPassesTheInputsAndMuteSilencesThem) {
    onFreshThread([] {
        LiveEngine engine(larkvane::tableDefaults(), 48000.0f);
        Period p(3);
        engine.setBypass(true);
        engine.process(p.cycle(0));
        EXPECT_TRUE(sameBits(p.out1, p.in1));
        EXPECT_TRUE(sameBits(p.out2, p.in2));
        // Bypass is still on here, so this also checks that mute wins over bypass.
        engine.setMute(true);
        engine.process(p.cycle(kPeriod));
        EXPECT_TRUE(sameBits(p.out1, std::vector<float>(kPeriod, 0.0f)));
        EXPECT_TRUE(sameBits(p.out2, std::vector<float>(kPeriod, 0.0f)));
    });
}

// The engine runs on while bypassed, so switching back continues where a plain run is.
TEST(LiveEngine, BypassKeepsTheEngineRunning) {
    std::vector<float> plain;
    std::vector<float> bypassedFirst;
    // Both runs get the same input and differ only in whether the first of their two periods is
    // bypassed.
    for (const bool bypassFirst : {false, true}) {
        onFreshThread([&] {
            LiveEngine engine(larkvane::tableDefaults(), 48000.0f);
            Period p(5);
            engine.setBypass(bypassFirst);
            engine.process(p.cycle(0));
            engine.setBypass(false);
            // This overwrites the first period's output, so only the second period, unbypassed in
            // both runs, is compared.
            engine.process(p.cycle(kPeriod));
            (bypassFirst ? bypassedFirst : plain) = p.out1;
        });
    }
    EXPECT_TRUE(sameBits(plain, bypassedFirst));
}

TEST(LiveEngine, MonoFeedsTheFirstInputToBothChannels) {
    std::vector<float> mono[2];
    std::vector<float> copied[2];
    onFreshThread([&] {
        LiveEngine engine(larkvane::tableDefaults(), 44100.0f);
        // in2 keeps its own, different signal here, so an engine that still read it would not
        // match the run below, where in2 is a copy of in1.
        engine.setMono(true);
        Period p(1);
        engine.process(p.cycle(0));
        mono[0] = p.out1;
        mono[1] = p.out2;
    });
    onFreshThread([&] {
        LiveEngine engine(larkvane::tableDefaults(), 44100.0f);
        Period p(1);
        p.in2 = p.in1;
        engine.process(p.cycle(0));
        copied[0] = p.out1;
        copied[1] = p.out2;
    });
    EXPECT_TRUE(sameBits(mono[0], copied[0]));
    EXPECT_TRUE(sameBits(mono[1], copied[1]));
}

TEST(LiveEngine, AChangeAppliesFromTheNextPeriodAndIsReportedWithItsFrame) {
    onFreshThread([] {
        LiveEngine engine(larkvane::tableDefaults(), 48000.0f);
        Period p(2);
        engine.process(p.cycle(1000));
        ParameterValues values = larkvane::tableDefaults();
        values[larkvane::kOutput] = 0.25f;
        const uint32_t number = engine.change(values);
        // No period has run since the change, so the audio side still reports number 0, the value
        // before any change was applied.
        EXPECT_EQ(engine.appliedChange().number, 0U);
        // The control side sees its change at once, as the editor must.
        EXPECT_EQ(engine.values()[larkvane::kOutput], 0.25f);
        // The second period starts at 1000 + 64 = 1064 and that is the frame the change must
        // carry, while firstFrameTime stays at 1000 and the count reaches 128.
        engine.process(p.cycle(1064));
        EXPECT_EQ(engine.appliedChange().number, number);
        EXPECT_EQ(engine.appliedChange().frameTime, 1064U);
        EXPECT_EQ(engine.values()[larkvane::kOutput], 0.25f);
        EXPECT_EQ(engine.firstFrameTime(), 1000U);
        EXPECT_EQ(engine.framesProcessed(), 2U * kPeriod);
    });
}

TEST(LiveEngine, ProgramChangesSelectTheFactoryPresetsInTableOrder) {
    onFreshThread([] {
        LiveEngine engine(larkvane::tableDefaults(), 48000.0f);
        for (std::size_t program = 0; program < larkvane::kFactoryPresets.size(); ++program) {
            engine.selectFactoryPreset(static_cast<int>(program), 77);
            EXPECT_EQ(engine.values(), larkvane::kFactoryPresets[program].values);
            // Starts at a value no valid program has, so a call that leaves it unwritten fails the
            // check, even for program 0.
            int selected = -1;
            EXPECT_EQ(engine.appliedProgram(selected).frameTime, 77U);
            EXPECT_EQ(selected, static_cast<int>(program));
        }
        const ParameterValues before = engine.values();
        // size() is the first index past the table and -1 the last one before it; both must leave
        // the values as they were.
        engine.selectFactoryPreset(static_cast<int>(larkvane::kFactoryPresets.size()), 99);
        engine.selectFactoryPreset(-1, 99);
        EXPECT_EQ(engine.values(), before);
    });
}

// A reader racing a writer sees each posted setting whole: every value of one post is equal.
TEST(SettingsMailbox, NeverHandsOverHalfAChange) {
    larkvane::live::SettingsMailbox mailbox;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        ParameterValues values{};
        for (int k = 1; k <= 20000; ++k) {
            // Every post has a value of its own, above the zeros the reader starts from, so a
            // mixture of two posts cannot have all values equal.
            values.fill(static_cast<float>(k) / 20000.0f);
            mailbox.post(values);
        }
        done = true;
    });
    uint32_t seen = 0;
    int taken = 0;
    int torn = 0;
    // The writer may finish before the reader's first take, so the loop goes on until at least one
    // post has been read.
    while (!done || taken == 0) {
        ParameterValues values{};
        uint32_t number = 0;
        if (mailbox.take(seen, values, number)) {
            ++taken;
            // The number of the post just taken goes into the next take as the last one seen.
            seen = number;
            for (const float v : values) {
                // Counts values that differ from the first, so one torn post can add more than
                // one. Checking goes on to the end rather than stopping at the first.
                torn += v != values[0] ? 1 : 0;
            }
        }
    }
    writer.join();
    EXPECT_GT(taken, 0);
    EXPECT_EQ(torn, 0);
}

} // namespace
