// A block split at the offsets of its parameter changes gives the bits of the same parts run as
// blocks of their own with setParameter between them, as a VST 2.4 host drives the plug-in.

#include "core/ParameterChanges.h"
#include "core/PluginCore.h"
#include "tests/support/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

using larkvane::PluginCore;

// One scripted parameter change. The offset counts frames from the start of its block and may be
// negative or past the end. Index and value go to setParameter unfiltered, so the cases can also
// send index 42 or a NaN.
struct Change {
    int32_t offset;
    int32_t index;
    float value;
};

// The changes a VST3 or CLAP host brings with a block, in time order, as processWithChanges
// takes them.
class ScriptedChanges {
  public:
    // The list is kept in the order given and is not sorted. Offsets must not decrease, because
    // applyAt stops at the first change that is not yet due and would hold back an earlier one
    // behind it.
    explicit ScriptedChanges(std::vector<Change> changes) : changes_(std::move(changes)) {}

    // A script that is used up answers with the largest int32_t. A real change may carry that same
    // offset, so allApplied looks at the position in the list instead.
    int32_t nextOffset() const {
        return next_ < changes_.size() ? changes_[next_].offset
                                       : std::numeric_limits<int32_t>::max();
    }
    // Applies every change due by this offset, in list order, so the last of several at one offset
    // holds. A change at -5 is due in a call for offset 0. The position only moves forward, so no
    // change is applied twice.
    void applyAt(int32_t offset, PluginCore& core) {
        while (next_ < changes_.size() && changes_[next_].offset <= offset) {
            core.setParameter(changes_[next_].index, changes_[next_].value);
            ++next_;
        }
    }
    bool allApplied() const { return next_ == changes_.size(); }

  private:
    std::vector<Change> changes_;
    std::size_t next_ = 0;
};

// The reference: a host of the VST 2.4 kind cutting the block itself, one process call per part
// and setParameter between them.
template <typename Sample>
void processAsVst2Host(PluginCore& core, const Sample* const* in, Sample* const* out,
                       int32_t frames, const std::vector<Change>& changes) {
    // The first frame not yet processed; it never moves back.
    int32_t start = 0;
    for (const Change& c : changes) {
        // Offsets are pulled into the block: -5 becomes 0, and 5000 in a block of 100 becomes 100.
        // The inner max keeps the upper bound at zero when frames is negative.
        const int32_t at = std::min(std::max(c.offset, 0), std::max(frames, 0));
        // Further changes at the same offset find at equal to start, so they are set one after
        // another with no empty process call between them.
        if (at > start) {
            const Sample* partIn[2] = {in[0] + start, in[1] + start};
            Sample* partOut[2] = {out[0] + start, out[1] + start};
            core.process(partIn, partOut, at - start);
            start = at;
        }
        // Set only after the frames before it have run, so the value acts from frame at onwards. A
        // change at the block's end first acts in the next block.
        core.setParameter(c.index, c.value);
    }
    // The part after the last change. It is skipped when a change sat at the block's end, and for
    // zero or negative frames, where start is still 0.
    if (frames > start) {
        const Sample* partIn[2] = {in[0] + start, in[1] + start};
        Sample* partOut[2] = {out[0] + start, out[1] + start};
        core.process(partIn, partOut, frames - start);
    }
}

// The first instance made on a fresh thread: two of them draw the same seeds, so even the
// dithered 32-bit outputs compare bit for bit.
std::unique_ptr<PluginCore> firstOnFreshThread() {
    std::unique_ptr<PluginCore> core;
    // The join must come before core is used: the lambda fills it by reference from the other
    // thread.
    std::thread([&core] { core = std::make_unique<PluginCore>(); }).join();
    core->setSampleRate(48000.0f);
    return core;
}

// The sequence depends only on the channel number, so every call starts it afresh and both hosts
// can be fed identical input.
template <typename Sample> std::vector<Sample> signal(int32_t frames, int channel) {
    std::vector<Sample> samples(static_cast<std::size_t>(frames));
    uint32_t state = 12345u + static_cast<uint32_t>(channel);
    for (Sample& s : samples) {
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, 0 to 16777215. Taking off 8388608 and dividing by 16777216
        // gives -0.5 up to just below 0.5. These steps are exact in float too, so both sample
        // types carry the same values.
        s = static_cast<Sample>(static_cast<int32_t>(state >> 8) - (1 << 23)) /
            static_cast<Sample>(1 << 24);
    }
    return samples;
}

// Compares bytes, not values: equal NaN patterns match, while 0.0 and -0.0 differ. The empty test
// comes first because data() of an empty vector may be null.
template <typename Sample>
bool sameBits(const std::vector<Sample>& a, const std::vector<Sample>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Sample)) == 0);
}

struct SplitCase {
    const char* name;
    std::vector<int32_t> blocks;              // frames of each block in turn
    // Needs one entry for each block, even an empty one, since it is indexed by block number
    // without a check.
    std::vector<std::vector<Change>> changes; // per block
};

// In "one in the middle" the reference runs 200 frames, sets the value, then runs the other 312.
// In "at the first frame and before it" all three changes land on frame 0, so it makes a single
// call of 300.
const std::vector<SplitCase> kSplitCases = {
    {"no changes", {512, 512}, {{}, {}}},
    {"one in the middle", {512, 256}, {{{200, larkvane::kCompres, 0.95f}}, {}}},
    {"at the first frame and before it",
     {300},
     {{{-5, larkvane::kOutput, 0.3f}, {0, larkvane::kHigh, 0.1f}, {0, larkvane::kHigh, 0.9f}}}},
    {"several at one offset, the last holds",
     {257},
     {{{100, larkvane::kSub, 0.1f}, {100, larkvane::kSub, 1.0f}, {100, larkvane::kMid, 0.0f}}}},
    {"at the last frame", {129, 64}, {{{128, larkvane::kSpeed, 0.05f}}, {}}},
    {"at the end and beyond hold for the next block",
     {100, 100},
     {{{100, larkvane::kCompres, 1.0f}, {5000, larkvane::kLSpeakr, 0.0f}}, {}}},
    {"every frame",
     {7},
     {{{0, 0, 0.1f},
       {1, 1, 0.2f},
       {2, 2, 0.3f},
       {3, 3, 0.4f},
       {4, 4, 0.5f},
       {5, 5, 0.6f},
       {6, 6, 0.7f}}}},
    {"odd blocks and values no host should send",
     {1, 333, 17},
     {{{0, larkvane::kPresnce, 2.0f}},
      {{1, larkvane::kPresnce, -1.0f}, {332, larkvane::kOutput, std::nanf("")}},
      {{16, larkvane::kOutput, 0.5f}, {16, 42, 0.5f}}}},
    {"a block of no frames applies its changes",
     {64, 0, 64},
     {{}, {{0, larkvane::kCompres, 0.0f}, {30, larkvane::kOutput, 1.0f}}, {}}},
};

template <typename Sample> void expectSameAsVst2Host(const SplitCase& c) {
    SCOPED_TRACE(c.name);
    // Both instances live through all blocks of the case, so filter memories and late changes
    // carry over and a difference in one block can still show in a later one.
    std::unique_ptr<PluginCore> split = firstOnFreshThread();
    std::unique_ptr<PluginCore> reference = firstOnFreshThread();
    for (std::size_t b = 0; b < c.blocks.size(); ++b) {
        const int32_t frames = c.blocks[b];
        const std::vector<Sample> left = signal<Sample>(frames, 0),
                                  right = signal<Sample>(frames, 1);
        const Sample* in[2] = {left.data(), right.data()};
        std::vector<Sample> splitLeft(left.size()), splitRight(left.size());
        std::vector<Sample> refLeft(left.size()), refRight(left.size());
        Sample* splitOut[2] = {splitLeft.data(), splitRight.data()};
        Sample* refOut[2] = {refLeft.data(), refRight.data()};

        // A new script for each block, as offsets count from that block's own start.
        ScriptedChanges changes(c.changes[b]);
        larkvane::processWithChanges(*split, in, splitOut, frames, changes);
        processAsVst2Host(*reference, in, refOut, frames, c.changes[b]);

        EXPECT_TRUE(changes.allApplied()) << "block " << b;
        EXPECT_TRUE(sameBits(splitLeft, refLeft)) << "block " << b;
        EXPECT_TRUE(sameBits(splitRight, refRight)) << "block " << b;
        // Output alone would miss a wrong value set at the very end of the last block, so the
        // parameters are compared as well, by bits so that a NaN could match itself.
        for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
            const float s = split->getParameter(i), r = reference->getParameter(i);
            EXPECT_TRUE(std::memcmp(&s, &r, sizeof s) == 0) << "parameter " << i;
        }
    }
}

TEST(ParameterChanges, SplitBlocksGiveTheBitsOfAVst2HostsParts) {
    for (const SplitCase& c : kSplitCases) {
        expectSameAsVst2Host<float>(c);
        expectSameAsVst2Host<double>(c);
    }
}

// The split itself must show: the same changes applied at the block's start give other bits.
TEST(ParameterChanges, AChangeTakesEffectAtItsOffsetAndNotBefore) {
    const int32_t frames = 400;
    const std::vector<double> left = signal<double>(frames, 0), right = signal<double>(frames, 1);
    const double* in[2] = {left.data(), right.data()};
    // Each run has an instance of its own from a fresh thread, so the offset is the only thing
    // that differs between runs.
    const auto run = [&](int32_t offset) {
        std::unique_ptr<PluginCore> core = firstOnFreshThread();
        std::vector<double> l(frames), r(frames);
        double* out[2] = {l.data(), r.data()};
        ScriptedChanges changes({{offset, larkvane::kOutput, 0.1f}});
        larkvane::processWithChanges(*core, in, out, frames, changes);
        return l;
    };
    // An offset equal to the frame count falls after the last sample, which makes that run the
    // unchanged baseline.
    const std::vector<double> atStart = run(0), atMiddle = run(250), never = run(frames);
    EXPECT_TRUE(std::equal(atMiddle.begin(), atMiddle.begin() + 250, never.begin()));
    EXPECT_FALSE(std::equal(atMiddle.begin() + 250, atMiddle.end(), never.begin() + 250));
    // Shows that the change is visible in the first 250 frames when set early; without this, the
    // equality above could hold for a change with no effect.
    EXPECT_FALSE(std::equal(atStart.begin(), atStart.begin() + 250, never.begin()));
}

// With no frames nothing is read or written, and every change is applied.
TEST(ParameterChanges, NoFramesTouchesNoSample) {
    for (const int32_t frames : {0, -1, std::numeric_limits<int32_t>::min()}) {
        PluginCore core;
        larkvane::test::GuardedBuffer left(64), right(64);
        float* out[2] = {reinterpret_cast<float*>(left.data()),
                         reinterpret_cast<float*>(right.data())};
        const float* in[2] = {out[0], out[1]};
        // The last offset equals the value nextOffset gives for a used-up script, so this change
        // must not be taken for "nothing left".
        ScriptedChanges changes({{0, 0, 0.25f},
                                 {larkvane::kParameterCount, 1, 0.5f},
                                 {std::numeric_limits<int32_t>::max(), 2, 0.75f}});
        larkvane::processWithChanges(core, in, out, frames, changes);
        EXPECT_TRUE(left.untouched() && right.untouched()) << frames;
        EXPECT_TRUE(changes.allApplied()) << frames;
        EXPECT_EQ(core.getParameter(0), 0.25f);
        EXPECT_EQ(core.getParameter(1), 0.5f);
        EXPECT_EQ(core.getParameter(2), 0.75f);
    }
}

// A source that never lets go of a change cannot hold the block up: the rest runs as one part.
TEST(ParameterChanges, ASourceThatKeepsItsOffsetStillEndsTheBlock) {
    // Its offset stays at 3 however often applyAt is called, and it sets no parameter, so only the
    // cut itself is left to compare.
    struct StuckSource {
        int calls = 0;
        int32_t nextOffset() const { return 3; }
        void applyAt(int32_t, PluginCore&) { ++calls; }
    } stuck;
    std::unique_ptr<PluginCore> split = firstOnFreshThread();
    std::unique_ptr<PluginCore> whole = firstOnFreshThread();
    const int32_t frames = 50;
    const std::vector<float> left = signal<float>(frames, 0), right = signal<float>(frames, 1);
    const float* in[2] = {left.data(), right.data()};
    std::vector<float> a(static_cast<std::size_t>(frames) * 2),
        b(static_cast<std::size_t>(frames) * 2);
    // Left fills the first 50 samples and right the next 50, so one sameBits call covers both
    // channels.
    float* splitOut[2] = {a.data(), a.data() + frames};
    float* wholeOut[2] = {b.data(), b.data() + frames};
    larkvane::processWithChanges(*split, in, splitOut, frames, stuck);
    // The expected parts are 3 frames and then the remaining 47 in one call.
    processAsVst2Host(*whole, in, wholeOut, 3, {});
    const float* restIn[2] = {left.data() + 3, right.data() + 3};
    float* restOut[2] = {b.data() + 3, b.data() + frames + 3};
    whole->process(restIn, restOut, frames - 3);
    EXPECT_TRUE(sameBits(a, b));
    // An upper bound, not an exact count: a retry at every remaining frame would go well past it.
    EXPECT_LE(stuck.calls, 3);
}

} // namespace
