/*
 * Checks the render matrix against real modules, and checks the comparison itself on hand-made
 * bytes. The RenderMatrix tests share a module loaded once for the suite, render through
 * renderCase and judge the bytes by size, peak, hash or compareCase. They show that the settings
 * give distinct sound, that a repeated case gives the same bits, and that the CLAP and VST3
 * modules match the VST one. The RenderMatrixCompare test needs no module: it damages one sample
 * of a synthetic render and checks how the damage is counted.
 */
#include "MatrixCompare.h"
#include "MatrixRender.h"
#include "tests/support/UnusualValues.h"
#include "tools/host/FormatInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>

namespace larkvane::crossmachine {
namespace {

// Loads the module before the first test and gives the tests one way to render, which reports a
// failed render under the case's name.
class RenderMatrix : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        try {
            host::loadModule(LARKVANE_MODULE_PATH, host::FailurePolicy::raise);
        } catch (const host::PluginError& e) {
            FAIL() << e.what();
        }
    }
    static RenderedCase render(const MatrixCase& c,
                               const std::string& module = LARKVANE_MODULE_PATH) {
        RenderedCase r = renderCase(module, c);
        // A non-fatal check, since the function has to return a value: after a failure the test
        // goes on with empty bytes.
        EXPECT_EQ(r.error, "") << c.name();
        return r;
    }
};

// Largest absolute sample value over both channels. Empty input gives 0, which fails the caller's
// lower limit, and bytes too few for a whole sample at the end are left out.
double peakOf(const MatrixCase& c, const std::vector<uint8_t>& bytes) {
    double peak = 0.0;
    const size_t size = c.doublePath ? sizeof(double) : sizeof(float);
    for (size_t i = 0; i + size <= bytes.size(); i += size) {
        double x;
        if (c.doublePath) {
            std::memcpy(&x, &bytes[i], size);
        } else {
            float f;
            std::memcpy(&f, &bytes[i], size);
            x = f;
        }
        // A NaN or an infinity makes the peak infinite, and fmax keeps it so through later finite
        // samples. The caller's upper limit then fails, where a NaN passed to fmax would have been
        // dropped.
        peak = std::isfinite(x) ? std::fmax(peak, std::fabs(x)) : INFINITY;
    }
    return peak;
}

// Every setting reaches the plug-in and sounds on both paths: a case that rendered silence, or
// the same bits as another setting, would compare equal everywhere and prove nothing.
TEST_F(RenderMatrix, EverySettingSoundsAndDiffersOnBothPaths) {
    for (bool doublePath : {false, true}) {
        std::map<uint64_t, std::string> seen;
        for (const MatrixCase& c : matrixCases()) {
            if (c.sampleRate != 48000 || c.doublePath != doublePath) {
                continue;
            }
            const RenderedCase r = render(c);
            const size_t sampleSize = doublePath ? sizeof(double) : sizeof(float);
            // At 48000 Hz a case has 24000 frames, so 192000 bytes in float and 384000 in double.
            // The check is fatal because a short render makes the peak and hash below meaningless.
            ASSERT_EQ(r.bytes.size(), static_cast<size_t>(c.frames()) * 2 * sampleSize) << c.name();
            const double peak = peakOf(c, r.bytes);
            EXPECT_GT(peak, 0.01) << c.name();
            EXPECT_LT(peak, 100.0) << c.name();
            // emplace leaves an existing entry alone, so on a repeated hash `it` still names the
            // earlier case with the same bits.
            const auto [it, added] = seen.emplace(hashBytes(r.bytes), c.name());
            EXPECT_TRUE(added) << c.name() << " renders the same bits as " << it->second;
        }
        // The five settings are defaults, heavy, clean, driven and sweep; a setting added to
        // matrixCases needs this number raised.
        EXPECT_EQ(seen.size(), 5u);
    }
}

// Each case starts from a fresh instance: the same bits whatever rendered before it.
TEST_F(RenderMatrix, CaseDoesNotDependOnWhatRanBefore) {
    const MatrixCase sweep{"sweep", 96000, true};
    const RenderedCase first = render(sweep);
    // The render in between differs in setting, rate and sample type, so state carried over from
    // it would have a good chance to show.
    render({"heavy", 44100, false});
    const RenderedCase again = render(sweep);
    EXPECT_TRUE(compareCase(sweep, first.bytes, again.bytes).same());
}

// The texts the other machines' are held to: a line per value, the default's as a host shows it.
TEST_F(RenderMatrix, DisplayTextsGiveEveryValuesBitsAndText) {
    std::string error;
    const std::string texts = displayTexts(LARKVANE_MODULE_PATH, -1, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), '\n'),
              static_cast<long>(1001 + std::size(test::kUnusualParameterValues)));
    // The newlines on both sides make this match a whole line, not part of a longer text.
    EXPECT_NE(texts.find("\n3f19999a 0.600000\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("\n00000000 0.000000\n"), std::string::npos);
    EXPECT_EQ(displayTexts(LARKVANE_MODULE_PATH, -1, error), texts);
}

// The other formats the matrix hosts render every case as the VST 2.4 module does, and show the
// same texts: the cross-machine stage holds the CLAP module of each machine to that.
TEST_F(RenderMatrix, TheClapAndVst3ModulesRenderAndShowAsTheVstModule) {
    std::string error;
    const std::string texts = displayTexts(LARKVANE_MODULE_PATH, -1, error);
    for (const char* module : {LARKVANE_CLAP_MODULE_PATH, LARKVANE_VST3_MODULE_PATH}) {
        SCOPED_TRACE(module);
        for (const MatrixCase& c : matrixCases()) {
            if (c.sampleRate != 48000) {
                continue;
            }
            const RenderedCase reference = render(c);
            const RenderedCase other = render(c, module);
            EXPECT_TRUE(compareCase(c, reference.bytes, other.bytes).same()) << c.name();
        }
        EXPECT_EQ(displayTexts(module, -1, error), texts);
        // A success does not clear `error`, so this also catches a failure in making the reference
        // texts above, where two empty strings would otherwise compare equal.
        EXPECT_EQ(error, "");
    }
}

// One kind of damage and the verdict expected for it. `sample` counts interleaved samples, not
// frames, and `change` gets the byte offset of that sample. With neither flag set, the test
// expects the sign-flip result.
struct Flip {
    const char* what;
    bool doublePath;
    size_t sample;
    void (*change)(std::vector<uint8_t>& bytes, size_t offset);
    bool oneUlp;
    bool infinite;
};

// One sample changed in the last bit, in the sign, or into a NaN is counted and sized; a
// render of another length is reported as such.
TEST(RenderMatrixCompare, CountsAndSizesEveryDifference) {
    // The offsets take samples to be little-endian: byte 0 holds the lowest mantissa bits and byte
    // 7 of a double holds the sign. Four bytes of 0xff have all exponent bits and a non-zero
    // mantissa, which is a NaN.
    const Flip flips[] = {
        {"last bit, float", false, 7, [](std::vector<uint8_t>& b, size_t o) { b[o] ^= 1; }, true,
         false},
        {"last bit, double", true, 1000, [](std::vector<uint8_t>& b, size_t o) { b[o] ^= 1; }, true,
         false},
        {"sign, double", true, 3, [](std::vector<uint8_t>& b, size_t o) { b[o + 7] ^= 0x80; },
         false, false},
        {"NaN, float", false, 0,
         [](std::vector<uint8_t>& b, size_t o) { std::memset(&b[o], 0xff, sizeof(float)); }, false,
         true},
    };
    for (const Flip& f : flips) {
        SCOPED_TRACE(f.what);
        const MatrixCase c{"defaults", 44100, f.doublePath};
        const size_t size = f.doublePath ? sizeof(double) : sizeof(float);
        std::vector<uint8_t> reference(static_cast<size_t>(c.frames()) * 2 * size);
        for (size_t i = 0; i < reference.size() / size; ++i) {
            // A rising ramp from 0.25 to about 0.923 over 44100 samples. Steps of 1/65536 are
            // exact in float too, and no value is zero, so a sign flip always has a size.
            const double x = 0.25 + static_cast<double>(i) / 65536.0;
            if (f.doublePath) {
                std::memcpy(&reference[i * size], &x, size);
            } else {
                const float y = static_cast<float>(x);
                std::memcpy(&reference[i * size], &y, size);
            }
        }
        EXPECT_TRUE(compareCase(c, reference, reference).same());
        std::vector<uint8_t> other = reference;
        f.change(other, f.sample * size);
        const CaseDifference d = compareCase(c, reference, other);
        EXPECT_FALSE(d.same());
        EXPECT_EQ(d.differing, 1u);
        EXPECT_EQ(d.samples, reference.size() / size);
        if (f.infinite) {
            EXPECT_TRUE(std::isinf(d.maxAbsDifference));
        } else if (f.oneUlp) {
            EXPECT_EQ(d.oneUlpApart, 1u);
            EXPECT_GT(d.maxAbsDifference, 0.0);
            // Both changed samples lie between 0.25 and 0.5, where neighbouring floats are 2^-25
            // (about 3e-8) apart and neighbouring doubles 2^-54 (about 5.6e-17).
            EXPECT_LT(d.maxAbsDifference, f.doublePath ? 1e-15 : 1e-6);
        } else {
            EXPECT_EQ(d.oneUlpApart, 0u);
            // Flipping the sign of x moves it by 2x; sample 3 is 0.25 + 3/65536, so the difference
            // is about 0.50009.
            EXPECT_NEAR(d.maxAbsDifference, 2 * (0.25 + 3.0 / 65536.0), 1e-12);
        }
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(describe("x", c, d).rfind("FAIL: x: defaults-44100-", 0), 0u);
        // One byte fewer is enough to make the lengths differ.
        other.pop_back();
        EXPECT_NE(compareCase(c, reference, other).problem, "");
    }
}

} // namespace
} // namespace larkvane::crossmachine
