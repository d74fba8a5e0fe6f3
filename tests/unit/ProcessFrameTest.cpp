/*
 * Checks block processing bit for bit by running one signal through copies of the same starting
 * state and comparing outputs and state bytes. The usual pattern is to copy a fresh EngineState,
 * run processAll or processRange with one thing changed (input values, block cuts, sample type,
 * buffer layout, floating-point mode) and expect the result of the unchanged run. The random
 * states belong to the compared bytes, so a frame skipped or stepped twice shows even where the
 * audio agrees. Two tests go through a plug-in instance instead and follow its state alongside.
 */
#include "dsp/Dither.h"
#include "dsp/InputConditioning.h"
#include "dsp/PlainPath.h"
#include "tests/support/BitView.h"
#include "tests/support/DefaultSetting.h"
#include "tests/support/EngineRuns.h"
#include "tests/support/VstInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace larkvane {
namespace {

using test::defaultSetting;
using test::freshEngine;
using test::processAll;
using test::sameBytes;
using test::StereoBuffer;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Near-silent input becomes the state times 1.18e-17; so does anything not finite or beyond
// every float. All else passes as it is.
TEST(InputConditioning, ReplacesNearSilenceAndNonFiniteInput) {
    // A state near the top of the 32-bit range puts the noise near its largest, about 5.06806e-08.
    // The two bounds pin that number by itself, apart from the comparison with conditionInput
    // below.
    const uint32_t rng = 4294967255u;
    const double noise = 4294967255.0 * 1.18e-17;
    EXPECT_GE(noise, 5.06802274422e-08);
    EXPECT_LE(noise, 5.0680614081e-08);
    // The lower bound is the double 1.18e-23, and it is exclusive: the next double below it is
    // replaced, the value itself is kept further down. The float nearest to 1.18e-23 lies below
    // that double, so it falls on the replaced side. At the top FLT_MAX is still kept, and the
    // next double above it is already replaced although a double can hold it.
    const double replaced[] = {0.0,
                               -0.0,
                               1e-24,
                               -1e-24,
                               static_cast<double>(static_cast<float>(1.18e-23)),
                               std::nextafter(1.18e-23, 0.0),
                               kNaN,
                               -kNaN,
                               kInf,
                               -kInf,
                               std::nextafter(static_cast<double>(FLT_MAX), kInf),
                               -3.5e38,
                               DBL_MAX};
    for (const double x : replaced) {
        EXPECT_EQ(conditionInput(x, rng), noise) << x;
    }
    const double kept[] = {1.18e-23,
                           -1.18e-23,
                           1e-20,
                           -1e-20,
                           0.5,
                           -1.0,
                           4.0,
                           static_cast<double>(FLT_MAX),
                           -static_cast<double>(FLT_MAX)};
    for (const double x : kept) {
        EXPECT_EQ(test::bitsOf(conditionInput(x, rng)), test::bitsOf(x)) << x;
    }
    // The smallest and largest non-zero states bound the noise, from 1.18e-17 to about 5.068e-08.
    // It is positive for every non-zero state, so a replaced sample does not stay zero.
    EXPECT_EQ(conditionInput(0.0, 1u), 1.18e-17);
    EXPECT_EQ(conditionInput(0.0, 4294967295u), 4294967295.0 * 1.18e-17);
}

// Whether an input sample was replaced shows in the whole engine: replaced, it leaves exactly
// the state and output that silence leaves.
template <typename Sample> bool actsAsSilence(Sample x) {
    // Eight frames of 0.25 carry x in one frame of each channel, left 3 and right 5, against zeros
    // in the same places. Both runs need the same start state, because the replacement is scaled
    // from the random state of that very frame.
    const EngineState start = freshEngine();
    StereoBuffer<Sample> probe(8, Sample(0.25)), silence(8, Sample(0.25));
    probe.left[3] = x;
    probe.right[5] = x;
    silence.left[3] = 0;
    silence.right[5] = 0;
    EngineState a = start, b = start;
    const auto outA = processAll(a, defaultSetting(), 44100.0f, probe);
    const auto outB = processAll(b, defaultSetting(), 44100.0f, silence);
    // Float output is rounded, so a tiny difference could vanish there; the state bytes would
    // still show it.
    const bool same = sameBytes(a, b) && outA.left == outB.left && outA.right == outB.right;
    // Frame 7 comes after both probed frames, so it is computed from memories that the probed
    // samples have already passed through.
    EXPECT_TRUE(std::isfinite(outA.left[7]) && std::isfinite(outA.right[7]));
    return same;
}

// The same literal lands on different sides of the bound: as a double 1.18e-23 is kept, as a float
// it was rounded to just below and acts as silence. 1e308 is finite but beyond FLT_MAX, so the
// double path treats it like an infinity.
TEST(InputConditioning, NearSilenceBoundsOnBothPaths) {
    const float f = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(actsAsSilence<double>(-0.0));
    EXPECT_TRUE(actsAsSilence<double>(1e-24));
    EXPECT_FALSE(actsAsSilence<double>(1.18e-23));
    EXPECT_FALSE(actsAsSilence<double>(1e-20));
    EXPECT_TRUE(actsAsSilence<double>(kNaN));
    EXPECT_TRUE(actsAsSilence<double>(-kInf));
    EXPECT_TRUE(actsAsSilence<double>(1e308));
    EXPECT_FALSE(actsAsSilence<double>(FLT_MAX));

    EXPECT_TRUE(actsAsSilence<float>(-0.0f));
    EXPECT_TRUE(actsAsSilence<float>(1e-24f));
    EXPECT_TRUE(actsAsSilence<float>(1.18e-23f));
    EXPECT_FALSE(actsAsSilence<float>(1e-20f));
    EXPECT_TRUE(actsAsSilence<float>(std::nanf("")));
    EXPECT_TRUE(actsAsSilence<float>(f));
    EXPECT_TRUE(actsAsSilence<float>(-f));
    EXPECT_FALSE(actsAsSilence<float>(-FLT_MAX));
}

// A zero input sample becomes noise of at most 4294967295 * 1.18e-17, about 5.07e-08, and the
// output setting of 1.0 does not scale it down. The limit of 1e-6 leaves about twenty times that
// for what the chain adds.
TEST(ProcessFrame, SilentBlockIsNotSilentAndMemoriesStayFinite) {
    EngineState state = freshEngine();
    const auto out = processAll(state, test::withParameter(defaultSetting(), kOutput, 1.0f),
                                44100.0f, StereoBuffer<double>(4096));
    for (std::size_t i = 0; i < out.frames(); ++i) {
        ASSERT_NE(out.left[i], 0.0) << i;
        ASSERT_NE(out.right[i], 0.0) << i;
        ASSERT_LT(std::fabs(out.left[i]), 1e-6);
    }
}

// Tries zero, a small negative count and the lowest int32_t, so that a count turned into a large
// unsigned size would be caught. The outputs are filled with -7 beforehand, and a single written
// frame would show.
template <typename Sample> void expectFrameCountsBelowOneTouchNothing() {
    EngineState state = freshEngine();
    StereoBuffer<Sample> in(4, Sample(0.5)), out(4, Sample(-7));
    const EngineState before = state;
    for (const int32_t frames : {0, -5, INT32_MIN}) {
        const Sample* inputs[2] = {in.channels[0], in.channels[1]};
        processBlock(state, defaultSetting(), 44100.0f, inputs, out.channels, frames);
        // The state is not reset between counts: each result is held against the state from before
        // the first call, with only the pow results taken over.
        EngineState expected = before;
        expected.powers = state.powers; // the set-up runs, and keeps its pow results
        EXPECT_TRUE(sameBytes(state, expected)) << frames;
        EXPECT_EQ(out.left, std::vector<Sample>(4, Sample(-7)));
        EXPECT_EQ(out.right, std::vector<Sample>(4, Sample(-7)));
    }
}

TEST(ProcessFrame, FrameCountsOfZeroOrLessTouchNothing) {
    expectFrameCountsBelowOneTouchNothing<float>();
    expectFrameCountsBelowOneTouchNothing<double>();
}

// Both inputs of a frame are read before its outputs are written, so the host may hand the
// same buffers for both, even crosswise; outputs are replaced, not added to.
template <typename Sample> void expectBufferSharingMakesNoDifference() {
    // The signal is made as float and widened for the double case, so both sample types process
    // the same values.
    const StereoBuffer<float> source = test::testSignal(700, 11);
    StereoBuffer<Sample> in(source.frames());
    for (std::size_t i = 0; i < source.frames(); ++i) {
        in.left[i] = source.left[i];
        in.right[i] = source.right[i];
    }
    const EngineState start = freshEngine();
    const ParameterValues p = defaultSetting();

    EngineState separateState = start;
    // The fill of 123 must disappear. Had the engine added to its outputs, this run would carry
    // the 123 and differ from the in-place run, whose buffer held the input.
    StereoBuffer<Sample> separate(in.frames(), Sample(123));
    test::processRange(separateState, p, 44100.0f, in, separate, 0, in.frames());

    EngineState inPlaceState = start;
    StereoBuffer<Sample> inPlace(in);
    test::processRange(inPlaceState, p, 44100.0f, inPlace, inPlace, 0, in.frames());
    EXPECT_EQ(inPlace.left, separate.left);
    EXPECT_EQ(inPlace.right, separate.right);
    EXPECT_TRUE(sameBytes(inPlaceState, separateState));

    EngineState crossState = start;
    StereoBuffer<Sample> cross(in);
    // The left output goes into the buffer holding the right input, and the reverse. If a frame's
    // left output were stored before its right input was read, the right chain would process the
    // left result. The comparisons below are therefore crossed too.
    const Sample* inputs[2] = {cross.channels[0], cross.channels[1]};
    Sample* outputs[2] = {cross.channels[1], cross.channels[0]};
    processBlock(crossState, p, 44100.0f, inputs, outputs, static_cast<int32_t>(in.frames()));
    EXPECT_EQ(cross.right, separate.left);
    EXPECT_EQ(cross.left, separate.right);
    EXPECT_TRUE(sameBytes(crossState, separateState));
}

TEST(ProcessFrame, InPlaceAndCrosswiseBuffersGiveTheSameOutput) {
    expectBufferSharingMakesNoDifference<float>();
    expectBufferSharingMakesNoDifference<double>();
}

// Every memory carries over between calls: any split of a block gives the same bits.
template <typename Sample>
void expectBlockSplitInvariance(const ParameterValues& p, float rate, test::Path path) {
    const StereoBuffer<float> source = test::testSignal(3000, 5);
    StereoBuffer<Sample> in(source.frames());
    for (std::size_t i = 0; i < source.frames(); ++i) {
        in.left[i] = source.left[i];
        in.right[i] = source.right[i];
    }
    const EngineState start = freshEngine();
    EngineState whole = start;
    const auto reference = processAll(whole, p, rate, in, path);

    // These are cut positions, not block lengths. They give a first block of one frame, a last
    // block of one frame (2999 of 3000) and single frames between longer blocks, such as 64 to 65.
    const std::vector<std::vector<std::size_t>> splits = {
        {1}, {1500}, {2999}, {1, 2, 3, 64, 65, 1000, 1001, 2048}, {7, 0, 0, 512}};
    for (const auto& cuts : splits) {
        EngineState state = start;
        StereoBuffer<Sample> out(in.frames());
        std::size_t begin = 0;
        for (const std::size_t cut : cuts) {
            // A cut behind the current position gives an empty block instead of going back: {7, 0,
            // 0, 512} runs 0 to 7, then 7 to 7 twice, then 7 to 512, and the call after the loop
            // runs the rest. Calls with zero frames in mid-stream must therefore leave the sound
            // and the state alone.
            const std::size_t end = std::max(begin, cut);
            test::processRange(state, p, rate, in, out, begin, end, path);
            begin = end;
        }
        test::processRange(state, p, rate, in, out, begin, in.frames(), path);
        EXPECT_EQ(out.left, reference.left);
        EXPECT_EQ(out.right, reference.right);
        EXPECT_TRUE(sameBytes(state, whole));
    }
}

TEST(ProcessFrame, SplittingABlockChangesNoBit) {
    // This setting reaches memories that a milder one may leave unused. By the formulas in
    // ReferenceChain.h, compres 1.0 runs 20 stages, and at 48000 Hz LSpeakr 0.9 and HSpeakr 0.3
    // run 24 and 12 poles.
    ParameterValues heavy = defaultSetting();
    heavy[kCompres] = 1.0f;
    heavy[kLSpeakr] = 0.9f;
    heavy[kHSpeakr] = 0.3f;
    for (const test::Path path : {test::Path::engine, test::Path::plain}) {
        expectBlockSplitInvariance<float>(defaultSetting(), 44100.0f, path);
        expectBlockSplitInvariance<double>(defaultSetting(), 44100.0f, path);
        expectBlockSplitInvariance<float>(heavy, 48000.0f, path);
        expectBlockSplitInvariance<double>(heavy, 22050.0f, path);
    }
}

// Both paths run the same chain on the same memories and step the random states alike: switching
// path between blocks changes nothing but the dither of the float output.
TEST(ProcessFrame, AlternatingPathsContinuesTheSameState) {
    const StereoBuffer<float> in = test::testSignal(4000, 9);
    const StereoBuffer<double> inWide = test::widened(in);
    const ParameterValues p = defaultSetting();
    const EngineState start = freshEngine();

    EngineState floatOnly = start, doubleOnly = start, alternating = start;
    StereoBuffer<float> floatOut(in.frames());
    StereoBuffer<double> doubleOut(in.frames());
    test::processRange(floatOnly, p, 44100.0f, in, floatOut, 0, in.frames());
    test::processRange(doubleOnly, p, 44100.0f, inWide, doubleOut, 0, in.frames());
    // Equal states after an all-float and an all-double run mean that the dither on the float
    // output does not feed back into the memories.
    EXPECT_TRUE(sameBytes(floatOnly, doubleOnly));

    StereoBuffer<float> altFloat(in.frames());
    StereoBuffer<double> altDouble(in.frames());
    const std::size_t cuts[] = {0, 500, 1000, 1001, 2500, 4000};
    // Even pieces run as float and odd ones as double: 0 to 500 float, 500 to 1000 double, the
    // single frame 1000 float, and so on. Each piece is compared with the full run of its own
    // type, since only float output is dithered.
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
        if (i % 2 == 0) {
            test::processRange(alternating, p, 44100.0f, in, altFloat, cuts[i], cuts[i + 1]);
            for (std::size_t f = cuts[i]; f < cuts[i + 1]; ++f) {
                ASSERT_EQ(altFloat.left[f], floatOut.left[f]) << f;
                ASSERT_EQ(altFloat.right[f], floatOut.right[f]) << f;
            }
        } else {
            test::processRange(alternating, p, 44100.0f, inWide, altDouble, cuts[i], cuts[i + 1]);
            for (std::size_t f = cuts[i]; f < cuts[i + 1]; ++f) {
                ASSERT_EQ(altDouble.left[f], doubleOut.left[f]) << f;
                ASSERT_EQ(altDouble.right[f], doubleOut.right[f]) << f;
            }
        }
    }
    EXPECT_TRUE(sameBytes(alternating, floatOnly));

    // After n frames each state has made n steps, whichever path ran them.
    uint32_t rngL = start.rngL, rngR = start.rngR;
    for (std::size_t i = 0; i < in.frames(); ++i) {
        rngStep(rngL);
        rngStep(rngR);
    }
    EXPECT_EQ(alternating.rngL, rngL);
    EXPECT_EQ(alternating.rngR, rngR);
}

TEST(ProcessFrame, LeftChannelIgnoresTheRight) {
    // Both inputs share the left channel; on the right, zeros stand against a swing between 3 and
    // -3 from frame to frame.
    StereoBuffer<float> quietRight = test::testSignal(2000, 3);
    StereoBuffer<float> loudRight(quietRight);
    for (std::size_t i = 0; i < quietRight.frames(); ++i) {
        quietRight.right[i] = 0.0f;
        loudRight.right[i] = (i % 2 == 0 ? 3.0f : -3.0f);
    }
    const EngineState start = freshEngine();
    EngineState a = start, b = start;
    const auto outA = processAll(a, defaultSetting(), 44100.0f, quietRight);
    const auto outB = processAll(b, defaultSetting(), 44100.0f, loudRight);
    EXPECT_EQ(outA.left, outB.left);
    EXPECT_TRUE(sameBytes(a.left, b.left));
    EXPECT_EQ(a.rngL, b.rngL);
    // The right states have to differ. Otherwise the loud signal never reached its chain, and the
    // equal left side would prove nothing.
    EXPECT_FALSE(sameBytes(a.right, b.right));

    // Mirrored: the right channel ignores the left.
    StereoBuffer<double> quietLeft(1000), loudLeft(1000);
    // This half uses the double path, with the same sine on both right channels and a constant 2.0
    // on one left channel.
    for (std::size_t i = 0; i < 1000; ++i) {
        quietLeft.right[i] = loudLeft.right[i] = std::sin(0.05 * static_cast<double>(i));
        loudLeft.left[i] = 2.0;
    }
    EngineState c = start, d = start;
    const auto outC = processAll(c, defaultSetting(), 44100.0f, quietLeft);
    const auto outD = processAll(d, defaultSetting(), 44100.0f, loudLeft);
    EXPECT_EQ(outC.right, outD.right);
    EXPECT_TRUE(sameBytes(c.right, d.right));
}

// With no stage, a transparent cabinet and full output, silence comes out as the near-silence
// noise through the sine: the instance's seed times 1.18e-17 in the first frame, then the
// stepped states.
TEST(ProcessFrame, SilenceComesOutAsTheSeededNoise) {
    // By the formulas in ReferenceChain.h these settings leave only the sine. Compres 0 gives no
    // stages, HSpeakr 1 gives a pole coefficient of 1 that returns its input unchanged, LSpeakr 0
    // gives poles that stay at 0 from fresh memories so that nothing is subtracted, and output 1
    // multiplies by 1.
    auto fx = test::makeInstance();
    fx->setParameter(kCompres, 0.0f);
    fx->setParameter(kHSpeakr, 1.0f);
    fx->setParameter(kLSpeakr, 0.0f);
    fx->setParameter(kOutput, 1.0f);
    // Copied before processing, because the call steps the instance's own states.
    uint32_t rngL = fx->engineState().rngL, rngR = fx->engineState().rngR;
    double left[64] = {}, right[64] = {};
    double* io[2] = {left, right};
    fx->processDoubleReplacing(io, io, 64);
    for (int i = 0; i < 64; ++i) {
        // The state is used first and stepped afterwards, so frame 0 shows the seed and frame n
        // the state after n steps. Exact equality can be asked for because double output gets no
        // dither.
        ASSERT_EQ(left[i], std::sin(static_cast<double>(rngL) * 1.18e-17)) << i;
        ASSERT_EQ(right[i], std::sin(static_cast<double>(rngR) * 1.18e-17)) << i;
        ASSERT_GE(left[i], 1.18e-17);
        ASSERT_LE(left[i], 5.0680614081e-08);
        rngStep(rngL);
        rngStep(rngR);
    }
}

// Odd but finite rates a host might send still give finite, bounded output and memories.
TEST(ProcessFrame, ExtremeSampleRatesStayFinite) {
    // The rates push the rate-dependent coefficients to both extremes. Without a low-rate limit,
    // 0.9 / rateScale as in ReferenceChain.h would be about 39690 at 1 Hz, where 44100 Hz gives
    // 0.9.
    const StereoBuffer<double> in = test::widened(test::testSignal(4000, 23, 3.0f));
    for (const float rate : {1e-30f, 1e-3f, 1.0f, 100.0f, 1e6f, 1e9f, 3e38f}) {
        // By the reference formula compres 0.6 runs 4 stages (0.216 * 20 = 4.32, cut to 4) and 1.0
        // runs 20, so growth from stage to stage would show as well.
        for (const float compres : {0.6f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, compres " << compres);
            EngineState state = freshEngine();
            const auto out = processAll(
                state, test::withParameter(defaultSetting(), kCompres, compres), rate, in);
            for (std::size_t i = 0; i < out.frames(); ++i) {
                ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
                ASSERT_LE(std::fabs(out.left[i]), 2.0) << i;
            }
            // The memories are checked apart from the output because the output can hide a bad
            // value: the clamp before the sine, as ReferenceChain.h writes it, turns a NaN into
            // -pi/2.
            EXPECT_TRUE(std::isfinite(state.left.compRate) && std::isfinite(state.left.compGain));
            EXPECT_TRUE(std::isfinite(state.left.stageA[0][0]));
            EXPECT_TRUE(std::isfinite(state.left.highCutA[0]) &&
                        std::isfinite(state.left.lowCutA[0]));
        }
    }
}

// The instance hands its own parameters and the host's rate to the engine, read once per call.
TEST(ProcessFrame, InstanceProcessesWithItsParametersAndRate) {
    auto fx = test::makeInstance();
    fx->setSampleRate(48000.0f);
    fx->setParameter(kCompres, 0.9f);
    fx->setParameter(kHSpeakr, 0.5f);
    const StereoBuffer<float> in = test::testSignal(1024, 21);
    // The mirror starts as a copy of the instance's state, seeds included, so running the engine
    // on it must follow the instance bit for bit.
    EngineState mirror = fx->engineState();

    StereoBuffer<float> out(in.frames(), 9.0f);
    // The call takes pointers to non-const samples. Casting const away holds only as long as
    // processing does not write to its inputs.
    float* inputs[2] = {const_cast<float*>(in.left.data()), const_cast<float*>(in.right.data())};
    fx->processReplacing(inputs, out.channels, static_cast<int32_t>(in.frames()));
    ParameterValues p = defaultSetting();
    p[kCompres] = 0.9f;
    p[kHSpeakr] = 0.5f;
    const auto expected = processAll(mirror, p, 48000.0f, in);
    EXPECT_EQ(out.left, expected.left);
    EXPECT_EQ(out.right, expected.right);
    EXPECT_TRUE(sameBytes(fx->engineState(), mirror));

    // An unusable rate is taken as 44100, on the double path as on the float one.
    fx->setSampleRate(std::nanf(""));
    // The second block goes on from what the first one left, in the instance and in the mirror, so
    // a change of rate and sample type in mid-stream must keep the memories.
    const StereoBuffer<double> inWide = test::widened(in);
    StereoBuffer<double> outWide(in.frames());
    double* wideInputs[2] = {const_cast<double*>(inWide.left.data()),
                             const_cast<double*>(inWide.right.data())};
    fx->processDoubleReplacing(wideInputs, outWide.channels, static_cast<int32_t>(in.frames()));
    const auto expectedWide = processAll(mirror, p, 44100.0f, inWide);
    EXPECT_EQ(outWide.left, expectedWide.left);
    EXPECT_TRUE(sameBytes(fx->engineState(), mirror));
}

#if defined(__x86_64__)
// Hosts leave flush-to-zero, denormals-are-zero or another rounding on the audio thread; the
// output must not change, and the host gets its own mode back.
TEST(ProcessFrame, HostFloatingPointModeChangesNothingAndIsRestored) {
    const StereoBuffer<float> in = test::testSignal(2048, 17);
    const EngineState start = freshEngine();
    EngineState standard = start;
    const auto reference = processAll(standard, defaultSetting(), 44100.0f, in);

    const unsigned int saved = _mm_getcsr();
    const unsigned int hostModes[] = {
        0x1F80u | 0x8040u,           // FTZ and DAZ
        0x1F80u | 0x6000u,           // round toward zero
        0x1F80u | 0x2000u | 0x8040u, // round down, FTZ, DAZ
        0x0000u,                     // every exception unmasked: a trap on the first inexact result
    };
    for (const unsigned int mode : hostModes) {
        EngineState state = start;
        StereoBuffer<float> out(in.frames());
        // Only the engine call and the reading of the mode may stand between here and the restore.
        // With 0x0000 set, the first inexact operation outside the engine's guard would trap and
        // end the test run.
        _mm_setcsr(mode);
        test::processRange(state, defaultSetting(), 44100.0f, in, out, 0, in.frames());
        const unsigned int after = _mm_getcsr();
        _mm_setcsr(saved);
        // The low six bits are exception flags that stay set once raised, so they are left out.
        // Masks, rounding and both flush bits must be the host's: for the first mode, 0x9FC0 has
        // to come back.
        EXPECT_EQ(after & ~0x3Fu, mode & ~0x3Fu) << std::hex << mode;
        EXPECT_EQ(out.left, reference.left) << std::hex << mode;
        EXPECT_EQ(out.right, reference.right) << std::hex << mode;
        EXPECT_TRUE(sameBytes(state, standard));
    }

    // The modes do matter to the chain itself, so the comparison above has something to catch.
    EngineState unguarded = start;
    StereoBuffer<float> out(in.frames());
    const float* inputs[2] = {in.channels[0], in.channels[1]};
    // The coefficients are made before the mode changes, so only the per-frame arithmetic runs
    // with rounding toward zero. The call goes straight to the frame loop, without the guard that
    // the runs above passed through.
    const BlockCoefficients k = makeBlockCoefficients(defaultSetting(), 44100.0f);
    _mm_setcsr(hostModes[1]);
    processFramesPlain(unguarded, k, inputs, out.channels, static_cast<int32_t>(in.frames()));
    _mm_setcsr(saved);
    EXPECT_NE(out.left, reference.left);
}
#endif

} // namespace
} // namespace larkvane
