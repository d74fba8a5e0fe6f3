// What an instance keeps: across suspend and resume, apart from other instances, and from one
// instance to another through the saved chunk.

#include "HostHarness.h"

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
    void TearDown() override {
        for (vst::AEffect* effect : {a, b}) {
            if (effect != nullptr) {
                effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
            }
        }
    }

    static intptr_t send(vst::AEffect* effect, int32_t opcode, int32_t index = 0,
                         intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    template <typename Sample>
    static std::vector<Sample> process(vst::AEffect* effect, const std::vector<Sample>& input);
    static std::vector<float> parameters(vst::AEffect* effect) {
        std::vector<float> values;
        for (int32_t i = 0; i < 10; ++i) {
            values.push_back(effect->getParameter(effect, i));
        }
        return values;
    }
    static std::vector<uint8_t> chunk(vst::AEffect* effect, int32_t index = 0) {
        void* data = nullptr;
        const intptr_t size = send(effect, vst::effGetChunk, index, 0, &data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return data != nullptr ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
    }
    static std::string programName(vst::AEffect* effect) {
        char name[25] = {};
        send(effect, vst::effGetProgramName, 0, 0, name);
        return name;
    }

    vst::AEffect* a = nullptr;
    vst::AEffect* b = nullptr;
};

template <typename Sample>
std::vector<Sample> TwinTest::process(vst::AEffect* effect, const std::vector<Sample>& input) {
    const std::size_t frames = input.size() / 2;
    std::vector<Sample> l(frames), r(frames), outL(frames), outR(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        l[i] = input[2 * i];
        r[i] = input[2 * i + 1];
    }
    Sample* in[2] = {l.data(), r.data()};
    Sample* out[2] = {outL.data(), outR.data()};
    if constexpr (std::is_same_v<Sample, float>) {
        effect->processReplacing(effect, in, out, static_cast<int32_t>(frames));
    } else {
        effect->processDoubleReplacing(effect, in, out, static_cast<int32_t>(frames));
    }
    outL.insert(outL.end(), outR.begin(), outR.end());
    return outL;
}

// Without this the comparisons below would prove nothing.
TEST_F(TwinTest, TwinsRenderAlike) {
    const auto input = testSignal<float>(1024, 0);
    EXPECT_EQ(bitsOf(process(a, input)), bitsOf(process(b, input)));
}

TEST_F(TwinTest, SuspendAndResumeChangeNothingAndCallNoHost) {
    const auto block1 = testSignal<float>(700, 1);
    const auto block2 = testSignal<float>(700, 2);
    a->setParameter(a, 0, 0.9f);
    b->setParameter(b, 0, 0.9f);
    char name[] = "Lead";
    send(a, vst::effSetProgramName, 0, 0, name);
    send(b, vst::effSetProgramName, 0, 0, name);
    send(a, vst::effMainsChanged, 0, 1);
    send(b, vst::effMainsChanged, 0, 1);
    process(a, block1);
    process(b, block1);

    const int callsBefore = hostLog().calls;
    const auto parametersBefore = parameters(a);
    EXPECT_EQ(send(a, vst::effMainsChanged, 0, 0), 0);
    EXPECT_EQ(send(a, vst::effMainsChanged, 0, 1), 0);
    EXPECT_EQ(hostLog().calls, callsBefore) << "suspend or resume spoke to the host";
    EXPECT_EQ(bitsOf(parameters(a)), bitsOf(parametersBefore));
    EXPECT_EQ(programName(a), "Lead");
    // The memories, the random states included, carry on as if nothing happened.
    EXPECT_EQ(bitsOf(process(a, block2)), bitsOf(process(b, block2)));
    EXPECT_EQ(process(a, testSignal<double>(300, 3)), process(b, testSignal<double>(300, 3)));
}

TEST_F(TwinTest, InstancesKeepTheirOwnSettingsAndMemories) {
    const auto input = testSignal<float>(512, 4);
    a->setParameter(a, 6, 0.1f);
    char name[] = "Only A";
    send(a, vst::effSetProgramName, 0, 0, name);
    std::vector<float> defaults = parameters(b);
    EXPECT_EQ(a->getParameter(a, 6), 0.1f);
    EXPECT_NE(b->getParameter(b, 6), 0.1f);
    EXPECT_EQ(programName(b), "Default");
    // A loud, long history in a must not reach b.
    for (int i = 0; i < 8; ++i) {
        process(a, testSignal<float>(2048, 10 + i));
    }
    EXPECT_EQ(bitsOf(parameters(b)), bitsOf(defaults));
    const auto fromB = process(b, input);
    // b behaves as a third instance that never met a.
    vst::AEffect* c = createOnFreshThread();
    ASSERT_NE(c, nullptr);
    std::vector<float> fromC = process(c, input);
    send(c, vst::effClose);
    EXPECT_EQ(bitsOf(fromB), bitsOf(fromC));
    // Closing a leaves b working.
    send(a, vst::effClose);
    a = nullptr;
    EXPECT_EQ(chunk(b).size(), 40u);
    EXPECT_EQ(process(b, testSignal<double>(64, 5)).size(), 128u);
}

TEST_F(TwinTest, ChunkFromOneInstanceRestoresAnotherBitForBit) {
    const float values[10] = {0.0f,  1.0f, 0.1f,  0.333333343f, 0.999999940f,
                              1e-7f, 0.5f, 0.25f, 0.75f,        0.123456791f};
    for (int32_t i = 0; i < 10; ++i) {
        a->setParameter(a, i, values[i]);
    }
    for (int32_t index : {0, 1}) {
        const std::vector<uint8_t> saved = chunk(a, index);
        ASSERT_EQ(saved.size(), 40u);
        std::vector<uint8_t> hostCopy = saved; // the host keeps its own copy
        EXPECT_EQ(send(b, vst::effSetChunk, index, static_cast<intptr_t>(hostCopy.size()),
                       hostCopy.data()),
                  0);
        EXPECT_EQ(bitsOf(parameters(b)), bitsOf(parameters(a))) << "index " << index;
        EXPECT_EQ(chunk(b, index), saved) << "index " << index;
    }
    const auto input = testSignal<float>(1024, 6);
    EXPECT_EQ(bitsOf(process(a, input)), bitsOf(process(b, input)));
}

TEST_F(TwinTest, ChunkIsTheTenValuesLittleEndian) {
    a->setParameter(a, 0, 0.5f);  // 0x3F000000
    a->setParameter(a, 9, 0.25f); // 0x3E800000
    const auto saved = chunk(a);
    ASSERT_EQ(saved.size(), 40u);
    EXPECT_EQ((std::vector<uint8_t>(saved.begin(), saved.begin() + 4)),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x3F}));
    EXPECT_EQ((std::vector<uint8_t>(saved.end() - 4, saved.end())),
              (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3E}));
}

} // namespace
} // namespace hosttest
