// The exported entries and the descriptor a fresh instance hands to its host.

#include "HostHarness.h"
#include "dsp/ParameterIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace hosttest {
namespace {

// Each test drives the loaded module's entry points through the harness, calling an entry directly
// or making an Instance, then checks the descriptor, the host's call log or the heap in use. The
// log is shared by all tests and both settable and readable: a test chooses the version answer
// there first and reads the recorded calls afterwards. SetUp therefore replaces it before each
// test. A failed assertion in SetUp keeps the test body from running, so the bodies call the
// entries without null checks.
class EntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(moduleEntries().error, "");
        ASSERT_NE(moduleEntries().vstPluginMain, nullptr) << "VSTPluginMain not exported";
        ASSERT_NE(moduleEntries().main, nullptr) << "main not exported";
        hostLog() = HostLog();
    }
};

TEST_F(EntryTest, BothNamesAreOneFunction) {
    EXPECT_EQ(moduleEntries().vstPluginMain, moduleEntries().main);
}

// The heap is measured anew for each entry, so a leak in one cannot hide in the other's figure.
// Two entries asking once each give the two logged calls.
TEST_F(EntryTest, HostAnsweringZeroToTheVersionQueryGetsNothing) {
    hostLog().versionAnswer = 0;
    for (Entry entry : {moduleEntries().vstPluginMain, moduleEntries().main}) {
        const std::size_t heapBefore = heapInUse();
        EXPECT_EQ(entry(recordingHost), nullptr);
        EXPECT_EQ(heapInUse(), heapBefore) << "storage left behind";
    }
    // Exactly the version query, asked without an effect, and nothing else.
    EXPECT_EQ(hostLog().calls, 2);
    EXPECT_EQ(hostLog().lastOpcode, vst::audioMasterVersion);
    EXPECT_EQ(hostLog().lastEffect, nullptr);
}

TEST_F(EntryTest, NullCallbackGetsNothing) {
    EXPECT_EQ(moduleEntries().vstPluginMain(nullptr), nullptr);
}

// 1 and 2 would fail a minimum such as 2400, and -1 would fail a test for positive answers. The
// answer must be set before the Instance is made, since the entry asks during that.
TEST_F(EntryTest, AnyNonZeroVersionIsAccepted) {
    for (intptr_t version : {intptr_t{1}, intptr_t{2}, intptr_t{2400}, intptr_t{-1}}) {
        hostLog().versionAnswer = version;
        Instance instance;
        EXPECT_EQ(instance.effect()->magic, vst::kEffectMagic) << "version " << version;
    }
}

TEST_F(EntryTest, EntryAsksOnlyTheVersion) {
    Instance instance;
    EXPECT_EQ(hostLog().calls, 1);
    EXPECT_EQ(hostLog().lastOpcode, vst::audioMasterVersion);
    EXPECT_EQ(hostLog().lastEffect, nullptr);
}

TEST_F(EntryTest, FreshDescriptor) {
    Instance instance;
    const vst::AEffect& d = *instance.effect();
    EXPECT_EQ(d.magic, 0x56737450);
    EXPECT_EQ(d.numPrograms, 0);
    EXPECT_EQ(d.numParams, larkvane::kParameterCount);
    EXPECT_EQ(d.numInputs, 2);
    EXPECT_EQ(d.numOutputs, 2);
    // 0x1 + 0x10 + 0x20 + 0x1000 = 0x1031.
    EXPECT_EQ(d.flags, 0x1031); // replacing, double replacing, chunks, an editor
    EXPECT_EQ(d.resvd1, 0);
    EXPECT_EQ(d.resvd2, 0);
    EXPECT_EQ(d.initialDelay, 0);
    EXPECT_EQ(d.realQualities, 0);
    EXPECT_EQ(d.offQualities, 0);
    EXPECT_EQ(d.ioRatio, 1.0f);
    EXPECT_NE(d.object, nullptr);
    EXPECT_EQ(d.user, nullptr);
    EXPECT_EQ(d.uniqueID, 0x6C6B766E);
    EXPECT_EQ(d.version, 1);
    EXPECT_NE(d.dispatcher, nullptr);
    EXPECT_NE(d.process, nullptr);
    EXPECT_NE(d.setParameter, nullptr);
    EXPECT_NE(d.getParameter, nullptr);
    EXPECT_NE(d.processReplacing, nullptr);
    EXPECT_NE(d.processDoubleReplacing, nullptr);
    // Sized from the field itself, so the comparison covers the whole reserved area.
    const char zeros[sizeof d.future] = {};
    EXPECT_EQ(std::memcmp(d.future, zeros, sizeof zeros), 0);
}

TEST_F(EntryTest, BothEntriesGiveTheSameDescriptor) {
    Instance viaVstPluginMain(moduleEntries().vstPluginMain);
    Instance viaMain(moduleEntries().main);
    // Copies, so that clearing the object pointer below leaves the live effects intact.
    vst::AEffect a = *viaVstPluginMain.effect();
    vst::AEffect b = *viaMain.effect();
    EXPECT_NE(a.object, b.object);
    // The object differs per instance; everything else, function pointers included, must match
    // byte for byte.
    a.object = b.object = nullptr;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(viaVstPluginMain.parameters(), viaMain.parameters());
    EXPECT_EQ(viaVstPluginMain.chunk(), viaMain.chunk());
}

TEST_F(EntryTest, CloseAnswersOneAndReturnsTheStorage) {
    const std::size_t heapBefore = heapInUse();
    Instance instance;
    const std::size_t heapOpen = heapInUse();
    EXPECT_EQ(instance.close(), 1);
    EXPECT_EQ(heapInUse(), heapBefore);
    // Equal figures mean the heap check above could not have failed. The skip comes last so that
    // close's answer is still tested.
    if (heapOpen == heapBefore) {
        GTEST_SKIP() << "this build's heap is not visible to mallinfo2; its leak check covers it";
    }
}

TEST_F(EntryTest, OpenThenCloseAsHostsDo) {
    Instance instance;
    EXPECT_EQ(instance.dispatch(vst::effOpen), 0);
    EXPECT_EQ(instance.close(), 1);
}

// The deprecated accumulating entry must leave the host's buffers alone.
TEST_F(EntryTest, AccumulatingProcessTouchesNothing) {
    // Accumulating would show: the left output would become 0.25 + 0.5 = 0.75, the right 0.75 -
    // 0.5 = 0.25.
    Instance instance;
    std::vector<float> left(64, 0.5f), right(64, -0.5f), outLeft(64, 0.25f), outRight(64, 0.75f);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    instance.effect()->process(instance.effect(), inputs, outputs, 64);
    EXPECT_EQ(outLeft, std::vector<float>(64, 0.25f));
    EXPECT_EQ(outRight, std::vector<float>(64, 0.75f));
}

// The float result's length bounds the reads of both results, so both signals need the same frame
// count.
TEST_F(EntryTest, ReplacingEntriesWriteEveryOutputFrame) {
    Instance instance;
    const auto outFloat = instance.processFloat(testSignal<float>(256, 0));
    const auto outDouble = instance.processDouble(testSignal<double>(256, 0));
    for (std::size_t i = 0; i < outFloat.size(); ++i) {
        EXPECT_FALSE(std::isnan(outFloat[i])) << "float sample " << i;
        EXPECT_FALSE(std::isnan(outDouble[i])) << "double sample " << i;
    }
}

} // namespace
} // namespace hosttest
