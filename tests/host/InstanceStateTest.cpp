// What an instance keeps: across suspend and resume, apart from other instances, and from one
// instance to another through the saved chunk.

#include "HostHarness.h"
#include "core/StateChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace hosttest {
namespace {

std::vector<uint32_t> bitsOf(const std::vector<float>& values) {
    std::vector<uint32_t> bits(values.size());
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    return bits;
}

// Two instances that start alike, random states included, and are closed at the end.
class TwinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hostLog() = HostLog();
        a = createOnFreshThread();
        b = createOnFreshThread();
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }

    template <typename Sample>
    static std::vector<Sample> process(const Instance& instance, const std::vector<Sample>& input) {
        if constexpr (std::is_same_v<Sample, float>) {
            return instance.processFloat(input);
        } else {
            return instance.processDouble(input);
        }
    }

    std::unique_ptr<Instance> a;
    std::unique_ptr<Instance> b;
};

// Without this the comparisons below would prove nothing.
TEST_F(TwinTest, TwinsRenderAlike) {
    const auto input = testSignal<float>(1024, 0);
    EXPECT_EQ(bitsOf(process(*a, input)), bitsOf(process(*b, input)));
}

TEST_F(TwinTest, SuspendAndResumeChangeNothingAndCallNoHost) {
    const auto block1 = testSignal<float>(700, 1);
    const auto block2 = testSignal<float>(700, 2);
    a->setParameter(0, 0.9f);
    b->setParameter(0, 0.9f);
    char name[] = "Lead";
    a->dispatch(vst::effSetProgramName, 0, 0, name);
    b->dispatch(vst::effSetProgramName, 0, 0, name);
    a->dispatch(vst::effMainsChanged, 0, 1);
    b->dispatch(vst::effMainsChanged, 0, 1);
    process(*a, block1);
    process(*b, block1);

    const int callsBefore = hostLog().calls;
    const auto parametersBefore = a->parameters();
    EXPECT_EQ(a->dispatch(vst::effMainsChanged, 0, 0), 0);
    EXPECT_EQ(a->dispatch(vst::effMainsChanged, 0, 1), 0);
    EXPECT_EQ(hostLog().calls, callsBefore) << "suspend or resume spoke to the host";
    EXPECT_EQ(bitsOf(a->parameters()), bitsOf(parametersBefore));
    EXPECT_EQ(a->programName(), "Lead");
    // The memories, the random states included, carry on as if nothing happened.
    EXPECT_EQ(bitsOf(process(*a, block2)), bitsOf(process(*b, block2)));
    EXPECT_EQ(process(*a, testSignal<double>(300, 3)), process(*b, testSignal<double>(300, 3)));
}

TEST_F(TwinTest, InstancesKeepTheirOwnSettingsAndMemories) {
    const auto input = testSignal<float>(512, 4);
    a->setParameter(6, 0.1f);
    char name[] = "Only A";
    a->dispatch(vst::effSetProgramName, 0, 0, name);
    std::vector<float> defaults = b->parameters();
    EXPECT_EQ(a->getParameter(6), 0.1f);
    EXPECT_NE(b->getParameter(6), 0.1f);
    EXPECT_EQ(b->programName(), "Default");
    // A loud, long history in a must not reach b.
    for (int i = 0; i < 8; ++i) {
        process(*a, testSignal<float>(2048, 10 + i));
    }
    EXPECT_EQ(bitsOf(b->parameters()), bitsOf(defaults));
    const auto fromB = process(*b, input);
    // b behaves as a third instance that never met a.
    const std::unique_ptr<Instance> c = createOnFreshThread();
    ASSERT_NE(c, nullptr);
    std::vector<float> fromC = process(*c, input);
    c->close();
    EXPECT_EQ(bitsOf(fromB), bitsOf(fromC));
    // Closing a leaves b working.
    a->close();
    a = nullptr;
    EXPECT_EQ(b->chunk().size(), larkvane::kChunkSize);
    EXPECT_EQ(process(*b, testSignal<double>(64, 5)).size(), 128u);
}

TEST_F(TwinTest, ChunkFromOneInstanceRestoresAnotherBitForBit) {
    const float values[larkvane::kParameterCount] = {
        0.0f, 1.0f, 0.1f, 0.333333343f, 0.999999940f, 1e-7f, 0.5f, 0.25f, 0.75f, 0.123456791f};
    for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
        a->setParameter(i, values[i]);
    }
    for (int32_t index : {0, 1}) {
        const std::vector<uint8_t> saved = a->chunk(index != 0);
        ASSERT_EQ(saved.size(), larkvane::kChunkSize);
        EXPECT_EQ(b->setChunk(saved, index != 0), 0); // from the host's own copy
        EXPECT_EQ(bitsOf(b->parameters()), bitsOf(a->parameters())) << "index " << index;
        EXPECT_EQ(b->chunk(index != 0), saved) << "index " << index;
    }
    const auto input = testSignal<float>(1024, 6);
    EXPECT_EQ(bitsOf(process(*a, input)), bitsOf(process(*b, input)));
}

TEST_F(TwinTest, ChunkIsTheValuesLittleEndianInIndexOrder) {
    a->setParameter(0, 0.5f);                              // 0x3F000000
    a->setParameter(larkvane::kParameterCount - 1, 0.25f); // 0x3E800000
    const auto saved = a->chunk();
    ASSERT_EQ(saved.size(), larkvane::kChunkSize);
    EXPECT_EQ((std::vector<uint8_t>(saved.begin(), saved.begin() + 4)),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x3F}));
    EXPECT_EQ((std::vector<uint8_t>(saved.end() - 4, saved.end())),
              (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3E}));
}

} // namespace
} // namespace hosttest
