/*
 * Feeds identical audio, settings and starting state to the plain sample loop and to the path
 * processFramesOnChosenPath takes, and requires the same bits in the outputs and in the state left
 * behind. Signals come from sampleOf through makeBlock, coefficients from makeBlockCoefficients,
 * and sameOnBothPaths runs a block both ways and reports the first frame that differs. The sweeps
 * carry one pair of states from call to call, so the two must be equal before each call, and a
 * mismatch ends the test. The later tests call the paths directly to check frame counts of zero or
 * less, buffers shared between input and output, and the engine's own entry point under a changed
 * floating-point mode.
 */
#include "core/Engine.h"
#include "dsp/BlockCoefficients.h"
#include "dsp/EngineState.h"
#include "dsp/PlainPath.h"
#include "dsp/twolane/PathChoice.h"
#include "tests/math/HardSineArguments.h"
#include "tests/support/BitView.h"
#include "tests/support/DefaultSetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace larkvane {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The failure trace prints a signal as its number in this order, from 0 for Noise to 8 for
// HardToRound.
enum class Signal {
    Noise,
    Sines,
    Silence,
    Impulses,
    Hot,
    NonFinite,
    Denormals,
    Mixed,
    HardToRound
};
// Must name each enumerator once: the sweeps walk this array, so a signal added only to the enum
// would not be run.
constexpr Signal kSignals[] = {Signal::Noise,     Signal::Sines, Signal::Silence,
                               Signal::Impulses,  Signal::Hot,   Signal::NonFinite,
                               Signal::Denormals, Signal::Mixed, Signal::HardToRound};

// Runs of a few frames of one argument whose sine is hard to round, either sign, different on
// each channel: what the saturator's memo of each channel remembers, and forgets.
double hardToRound(int i, int channel) {
    const auto& floats = math::test::kHardSineFloats;
    const auto& small = math::test::kHardSineSmallDoubles;
    // A run lasts three frames, and the right channel is five runs ahead. Frames 0 to 2 are run 0
    // on the left, which gives floats[0] negated, and run 5 on the right, which gives small[2]
    // with its sign kept.
    const int run = i / 3 + channel * 5;
    const double x =
        run % 2 == 0 ? floats[run / 2 % std::size(floats)].x : small[run / 2 % std::size(small)].x;
    // The sign follows a cycle of three runs and the choice of table a cycle of two, so both
    // tables supply both signs.
    return run % 3 == 0 ? -x : x;
}

struct StereoBlock {
    std::vector<double> left;
    std::vector<double> right;
};

double specialSample(std::mt19937_64& random) {
    // Picked for both sample types: 3.4028234663852886e38 is the largest float, -4e38 and 1e300
    // lie beyond float but are ordinary doubles, and 1e-310 and -5e-324 are subnormal doubles that
    // narrow to a float zero.
    constexpr double specials[] = {kNaN,  -kNaN,  kInf,    -kInf,   3.4028234663852886e38,
                                   -4e38, 1e300,  0.0,     -0.0,    1.18e-23,
                                   1e-24, 1e-310, -5e-324, 1.4e-45, 1e-20};
    return specials[random() % (sizeof specials / sizeof specials[0])];
}

// How many random numbers a sample uses depends on the signal: Silence and Sines take none,
// NonFinite several. Changing one case therefore shifts the values of all later blocks drawn from
// the same generator.
double sampleOf(Signal signal, int i, int channel, std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    switch (signal) {
    case Signal::Noise:
        return unit(random);
    case Signal::Sines:
        return 0.7 * std::sin(0.031 * i * (channel + 1)) + 0.2 * std::sin(1.7 * i);
    case Signal::Silence:
        return 0.0;
    case Signal::Impulses:
        // The left channel fires at frames 0, 97, 194 and the right one frame later, so the two
        // never fire together and a swap of lanes would show.
        return i % 97 == channel ? 1.0 : 0.0;
    case Signal::Hot:
        // About half the samples reach almost to the largest float, and the rest stay within 40
        // either side of zero.
        return unit(random) * (random() % 2 ? 3.4e38 : 40.0);
    case Signal::NonFinite:
        return random() % 5 == 0 ? specialSample(random) : unit(random);
    case Signal::Denormals:
        // The 1e-310 scale is subnormal in double and vanishes in float; the 1e-40 scale is
        // subnormal in float but normal in double. Each sample type thus meets subnormals of its
        // own.
        return unit(random) * (random() % 2 ? 1e-310 : 1e-40);
    case Signal::Mixed:
        return random() % 3 == 0 ? specialSample(random) : unit(random) * 1e3;
    case Signal::HardToRound:
        return hardToRound(i, channel);
    }
    // Each enumerator returns above, so this is reached only by a value outside the enum.
    return 0.0;
}

// The frame index restarts at zero in each block, so Sines and Impulses begin afresh rather than
// continue from the block before. The left sample is drawn before the right.
StereoBlock makeBlock(Signal signal, int frames, std::mt19937_64& random) {
    StereoBlock block;
    for (int i = 0; i < frames; ++i) {
        block.left.push_back(sampleOf(signal, i, 0, random));
        block.right.push_back(sampleOf(signal, i, 1, random));
    }
    return block;
}

ParameterValues randomParameters(std::mt19937_64& random) {
    ParameterValues values{};
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (float& v : values) {
        // Two picks in six land exactly on an end of the range, which a uniform draw would hardly
        // ever hit; the other four fall between.
        const auto pick = random() % 6;
        v = pick == 0 ? 0.0f : pick == 1 ? 1.0f : unit(random);
    }
    return values;
}

// Owns one run's inputs, converted to the sample type under test, and its outputs. Outputs start
// at -7, so a frame that only one path writes shows up as a difference.
template <typename Sample> struct Buffers {
    std::vector<Sample> inL, inR, outL, outR;
    explicit Buffers(const StereoBlock& block)
        : inL(block.left.begin(), block.left.end()), inR(block.right.begin(), block.right.end()),
          outL(block.left.size(), Sample(-7)), outR(block.left.size(), Sample(-7)) {}
    const Sample* in[2] = {nullptr, nullptr};
    Sample* out[2] = {nullptr, nullptr};
    // The pointers are null until this is called, and they point into this object's own vectors,
    // so a copy would need its own call.
    void bind() {
        in[0] = inL.data();
        in[1] = inR.data();
        out[0] = outL.data();
        out[1] = outR.data();
    }
};

using test::sameBytes;

template <typename Sample>
bool sameSamples(const std::vector<Sample>& a, const std::vector<Sample>& b) {
    // Compares bytes rather than values: == would call -0.0 and 0.0 equal, and would call a NaN
    // different from itself.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Sample)) == 0;
}

// Runs one block on both paths from the same state; false with a note on the first difference.
template <typename Sample>
::testing::AssertionResult sameOnBothPaths(EngineState& plain, EngineState& twoLane,
                                           const BlockCoefficients& k, const StereoBlock& block) {
    // Each path gets its own buffers, so neither can read what the other wrote.
    Buffers<Sample> a(block);
    Buffers<Sample> b(block);
    a.bind();
    b.bind();
    const int32_t frames = static_cast<int32_t>(block.left.size());
    // Both calls advance the caller's states, which must match on entry; that is how one block's
    // end becomes the next block's start.
    processFramesPlain(plain, k, a.in, a.out, frames);
    processFramesOnChosenPath(twoLane, k, b.in, b.out, frames);
    for (int32_t i = 0; i < frames; ++i) {
        if (!sameBytes(a.outL[i], b.outL[i]) || !sameBytes(a.outR[i], b.outR[i])) {
            return ::testing::AssertionFailure()
                   << "frame " << i << " of " << frames << ": plain " << a.outL[i] << ", "
                   << a.outR[i] << " two-lane " << b.outL[i] << ", " << b.outR[i];
        }
    }
    // Equal output does not prove equal state: a memory that went astray might be heard only in a
    // later block.
    if (!sameBytes(plain, twoLane)) {
        return ::testing::AssertionFailure() << "state differs after " << frames << " frames";
    }
    return ::testing::AssertionSuccess();
}

// The parameter is the sample rate.
class TwoLaneIdentity : public ::testing::TestWithParam<float> {};

// Every block size, signal and random setting in turn, float and double calls alternating, on
// one evolving state pair per rate, so later calls also start from well-used memories.
TEST_P(TwoLaneIdentity, MatchesPlainBitForBit) {
    // Scaling by 16 before the cast keeps fractions of a rate in the seed: 24806.25 gives 396900,
    // plus 12345.
    const float rate = GetParam();
    std::mt19937_64 random(static_cast<uint64_t>(rate * 16.0f) + 12345u);
    EngineState plain;
    initEngineState(plain);
    // Setting the lowest bit keeps both generators from starting at zero. The copy for the other
    // path comes after this, so the two share these seeds.
    plain.rngL = static_cast<uint32_t>(random()) | 1u;
    plain.rngR = static_cast<uint32_t>(random()) | 1u;
    EngineState twoLane = plain;
    constexpr int kBlockSizes[] = {1, 2, 3, 31, 32, 511, 4096};
    int call = 0;
    for (int round = 0; round < 2; ++round) {
        for (const int frames : kBlockSizes) {
            for (const Signal signal : kSignals) {
                if (frames == 4096 &&
                    signal != kSignals[(round * 3 + call) % std::size(kSignals)]) {
                    continue; // the long blocks take one signal each, to keep the run short
                }
                const BlockCoefficients k = makeBlockCoefficients(randomParameters(random), rate);
                const StereoBlock block = makeBlock(signal, frames, random);
                const bool useFloat = call++ % 2 == 0;
                SCOPED_TRACE("rate " + std::to_string(rate) + " frames " + std::to_string(frames) +
                             " signal " + std::to_string(static_cast<int>(signal)) +
                             (useFloat ? " float" : " double") + " stages " +
                             std::to_string(k.stageCount));
                // Only the chosen branch runs, so the states advance once per call. The assertion
                // must stop the test, since every later comparison would start from states that
                // already differ.
                ASSERT_TRUE(useFloat ? sameOnBothPaths<float>(plain, twoLane, k, block)
                                     : sameOnBothPaths<double>(plain, twoLane, k, block));
            }
        }
    }
}

// Besides the usual rates there are fractional ones and zero, for which both paths must still
// agree on whatever coefficients result.
INSTANTIATE_TEST_SUITE_P(SampleRates, TwoLaneIdentity,
                         ::testing::Values(8000.0f, 11025.0f, 22050.0f, 24806.25f, 32000.0f,
                                           37800.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f,
                                           176400.0f, 192000.0f, 384000.0f, 12345.678f, 100000.5f,
                                           0.0f));

// The corners of the range, where counts, coefficients and clamps sit at their ends.
TEST(TwoLaneCorners, HeaviestLightestAndDefaultsMatchPlain) {
    const ParameterValues settings[] = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 0.8f, 0.7f, 0.5f, 0.7f, 0.4f, 1, 1, 0.8f, 0.8f},
        test::defaultSetting(),
        {1, 0, 1, 0, 1, 0, 0, 1, 0, 1},
        {0.99f, 1, 0, 1, 0, 1, 1, 0, 1, 0},
    };
    std::mt19937_64 random(7);
    EngineState plain;
    initEngineState(plain);
    // The pair is not reset between settings, so each one starts from the memories the last one
    // left.
    EngineState twoLane = plain;
    int call = 0;
    for (const ParameterValues& setting : settings) {
        for (const float rate : {44100.0f, 8000.0f, 384000.0f}) {
            for (const Signal signal : kSignals) {
                const BlockCoefficients k = makeBlockCoefficients(setting, rate);
                const StereoBlock block = makeBlock(signal, 64, random);
                // Each rate makes nine calls, an odd number, so a signal changes sample type from
                // one rate to the next: with the first setting, Noise runs as float at 44100,
                // double at 8000 and float at 384000.
                const bool useFloat = call++ % 2 == 0;
                SCOPED_TRACE("setting " + std::to_string(&setting - settings) + " rate " +
                             std::to_string(rate));
                ASSERT_TRUE(useFloat ? sameOnBothPaths<float>(plain, twoLane, k, block)
                                     : sameOnBothPaths<double>(plain, twoLane, k, block));
            }
        }
    }
}

// Coefficients the set-up never makes: too many stages or poles, none, NaN bounds and counts.
TEST(TwoLaneCorners, CoefficientsBeyondTheSetUpMatchPlain) {
    const BlockCoefficients base = makeBlockCoefficients({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 44100);
    // Every case starts as the all-ones setting and changes only one or two fields, so a failing
    // case number points at the field involved.
    std::vector<BlockCoefficients> cases(8, base);
    cases[0].stageCount = 25;
    cases[1].stageCount = -3;
    cases[2].highPoles = 50.0;
    cases[2].lowPoles = 40.5;
    cases[3].highPoles = kNaN;
    cases[3].lowPoles = -1.0;
    // Any ordered comparison with NaN is false, so what a clamp returns depends on how its
    // operands are arranged; both paths must arrange them to the same effect.
    cases[4].threshold = kNaN;
    cases[5].speedScale = kNaN;
    cases[6].threshold = 0.0;
    cases[7].lowPoles = 3.0;
    cases[7].highPoles = 35.0;
    std::mt19937_64 random(11);
    EngineState plain;
    initEngineState(plain);
    EngineState twoLane = plain;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const StereoBlock block = makeBlock(Signal::Noise, 40, random);
        // The double call reuses the block but starts from the state the float call left.
        ASSERT_TRUE(sameOnBothPaths<float>(plain, twoLane, cases[i], block));
        ASSERT_TRUE(sameOnBothPaths<double>(plain, twoLane, cases[i], block));
    }
}

TEST(TwoLaneFrames, CountOfZeroOrLessTouchesNothing) {
    const BlockCoefficients k = makeBlockCoefficients(test::defaultSetting(), 44100);
    EngineState state;
    initEngineState(state);
    const EngineState before = state;
    float in[2] = {0.5f, 0.5f};
    float out[2] = {-7.0f, -7.0f};
    // Each channel has a single sample, so in[0] is the left input and in[1] the right.
    const float* ins[2] = {&in[0], &in[1]};
    float* outs[2] = {&out[0], &out[1]};
    // The smallest int32_t is included because subtracting one from it, or negating it, overflows.
    for (const int32_t frames : {0, -1, -4096, std::numeric_limits<int32_t>::min()}) {
        processFramesOnChosenPath(state, k, ins, outs, frames);
        EXPECT_TRUE(sameBytes(state, before)) << frames;
        EXPECT_EQ(out[0], -7.0f);
        EXPECT_EQ(out[1], -7.0f);
    }
}

// The two-lane path reads frame n + 1 before it writes frame n; shared buffers must not notice.
TEST(TwoLaneFrames, InPlaceAndCrosswiseBuffersGiveThePlainResult) {
    const BlockCoefficients k = makeBlockCoefficients(test::defaultSetting(), 48000);
    std::mt19937_64 random(3);
    const StereoBlock block = makeBlock(Signal::Mixed, 300, random);
    EngineState start;
    initEngineState(start);

    EngineState plain = start;
    Buffers<float> reference(block);
    reference.bind();
    // The reference uses separate input and output buffers, so overlap plays no part in it.
    processFramesPlain(plain, k, reference.in, reference.out, 300);

    for (const bool crosswise : {false, true}) {
        EngineState twoLane = start;
        std::vector<float> p(block.left.begin(), block.left.end());
        std::vector<float> q(block.right.begin(), block.right.end());
        const float* ins[2] = {p.data(), q.data()};
        // Crosswise, the left output lands on the right input, so both channels of a frame must be
        // read before either is written.
        float* outs[2] = {crosswise ? q.data() : p.data(), crosswise ? p.data() : q.data()};
        processFramesOnChosenPath(twoLane, k, ins, outs, 300);
        EXPECT_TRUE(sameSamples(crosswise ? q : p, reference.outL)) << crosswise;
        EXPECT_TRUE(sameSamples(crosswise ? p : q, reference.outR)) << crosswise;
        EXPECT_TRUE(sameBytes(plain, twoLane)) << crosswise;
    }
}

// An output that overlaps an input at an offset, its own channel's or the other's, sees its own
// earlier frames (ahead of the input) or overwrites frames still to be read (behind it): the bits
// depend on the order of reads and writes, and every layout must give the plain path's.
template <typename Sample> void expectPlainBitsAtEveryOffset() {
    const BlockCoefficients k = makeBlockCoefficients(test::defaultSetting(), 44100);
    std::mt19937_64 random(11);
    constexpr int kFrames = 216;
    constexpr int kMargin = 2;
    // The margin keeps the shifted outputs inside the vectors: of 220 samples, an offset of -2
    // writes 0 to 215 and an offset of +2 writes 4 to 219.
    const StereoBlock block = makeBlock(Signal::Noise, kFrames + 2 * kMargin, random);
    EngineState start;
    initEngineState(start);
    for (const bool crossed : {false, true}) {
        for (int offset = -kMargin; offset <= kMargin; ++offset) {
            SCOPED_TRACE(testing::Message() << (crossed ? "crossed, " : "") << "output at input "
                                            << std::showpos << offset);
            std::vector<Sample> memory[2][2];
            EngineState states[2] = {start, start};
            for (int run = 0; run < 2; ++run) {
                memory[run][0].assign(block.left.begin(), block.left.end());
                memory[run][1].assign(block.right.begin(), block.right.end());
                const Sample* ins[2] = {memory[run][0].data() + kMargin,
                                        memory[run][1].data() + kMargin};
                const int left = crossed ? 1 : 0;
                // With offset +1, output frame 0 goes to index 3, which is input frame 1. The
                // plain loop then reads its own output there, so a path that had already loaded
                // frame 1 would compute from the older value.
                Sample* outs[2] = {memory[run][left].data() + kMargin + offset,
                                   memory[run][1 - left].data() + kMargin + offset};
                if (run == 0) {
                    processFramesPlain(states[run], k, ins, outs, kFrames);
                } else {
                    processFramesOnChosenPath(states[run], k, ins, outs, kFrames);
                }
            }
            // The whole vectors are compared, margins included, so a stray write beside the output
            // range is caught too.
            EXPECT_TRUE(sameSamples(memory[0][0], memory[1][0]));
            EXPECT_TRUE(sameSamples(memory[0][1], memory[1][1]));
            EXPECT_TRUE(sameBytes(states[0], states[1]));
        }
    }
}

TEST(TwoLaneFrames, OutputsOverlappingTheInputsAtAnOffsetGiveThePlainResult) {
    expectPlainBitsAtEveryOffset<float>();
    expectPlainBitsAtEveryOffset<double>();
}

// The engine takes the two-lane path under its own floating-point mode, whatever the host left on:
// here flush-to-zero and denormals-are-zero. At 384 kHz an LSpeakr of 3.3e-27 makes the low-cut
// coefficient a subnormal double, so the low-cut memories show at once if that mode leaked in.
TEST(TwoLaneFrames, EngineGivesThePlainBitsUnderAHostsMode) {
    const ParameterValues setting = test::withParameter(test::defaultSetting(), kLSpeakr, 3.3e-27f);
    const float rate = 384000.0f;
    // The two bounds check the premise, a coefficient above zero but below the smallest normal
    // double. Without it the test could pass whatever the mode did.
    ASSERT_LT(makeBlockCoefficients(setting, rate).lowCoef, 2.2250738585072014e-308);
    ASSERT_GT(makeBlockCoefficients(setting, rate).lowCoef, 0.0);
    std::mt19937_64 random(5);
    const StereoBlock block = makeBlock(Signal::Sines, 200, random);
    EngineState plain;
    initEngineState(plain);
    EngineState engine = plain;
    Buffers<double> a(block);
    Buffers<double> b(block);
    a.bind();
    b.bind();
    // Runs before the mode is changed, so the reference keeps its subnormals.
    processFramesPlain(plain, makeBlockCoefficients(setting, rate), a.in, a.out, 200);
#if defined(__x86_64__) || defined(_M_X64)
    const unsigned int hostMode = _mm_getcsr();
    // 0x8000 is flush-to-zero and 0x0040 denormals-are-zero; the OR leaves the rounding and
    // exception bits as they were.
    _mm_setcsr(hostMode | 0x8040); // FTZ and DAZ
#endif
    // Takes the setting and the rate rather than ready coefficients, so the set-up inside the
    // engine is also exercised under the host's mode.
    processBlock(engine, setting, rate, b.in, b.out, 200);
#if defined(__x86_64__) || defined(_M_X64)
    // An EXPECT rather than an ASSERT, so that a failure still reaches the line that restores the
    // mode for later tests.
    EXPECT_EQ(_mm_getcsr() & 0x8040, 0x8040u) << "the host's mode comes back";
    _mm_setcsr(hostMode);
#endif
    EXPECT_TRUE(sameSamples(a.outL, b.outL));
    EXPECT_TRUE(sameSamples(a.outR, b.outR));
    // The copy must precede the byte comparison, and it means the cache itself is not checked
    // here.
    plain.powers = engine.powers; // the set-up's pow cache, which the plain loop alone never fills
    EXPECT_TRUE(sameBytes(plain, engine));
}

} // namespace
} // namespace larkvane
