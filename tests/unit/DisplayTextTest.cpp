/*
 * Turns floats into text with float2string under a limit of eight characters and checks the result
 * in two ways: exact strings from a table, then general rules for unusual values. Both tests go
 * through one helper, which writes into a guarded buffer, reports a failure if the guards around
 * it changed, and hands the text back for comparison.
 */
#include "tests/support/GuardedBuffer.h"
#include "tests/support/UnusualValues.h"
#include "vst/AudioEffect.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t kLimit = 8;

std::string display(float v) {
    // One byte more than the limit, because the terminator follows the characters: "0.600000"
    // fills all nine bytes.
    larkvane::test::GuardedBuffer t(kLimit + 1);
    vst::AudioEffect::float2string(v, t.data(), kLimit);
    EXPECT_TRUE(t.guardsIntact()) << v;
    return t.text();
}

// One value with its exact text. 0.7f is stored as roughly 0.69999999, so cutting after six
// decimals gives 0.699999.
struct DisplayCase {
    float value;
    const char* text;
};

// Digits are truncated, never rounded, and the sign takes one of the eight characters.
constexpr DisplayCase kDisplayCases[] = {
    {0.6f, "0.600000"},       {0.7f, "0.699999"},       {0.9f, "0.899999"},
    {1.0f, "1.000000"},       {0.0f, "0.000000"},       {-0.0f, "0.000000"},
    {-0.5f, "-0.50000"},      {2.5f, "2.500000"},       {12.5f, "12.50000"},
    {1.5f, "1.500000"},       {0.999999f, "0.999998"},  {1e-30f, "0.000000"},
    {-1e-30f, "-0.00000"},    {123456.7f, "123456.7"},  {9999999.0f, "9999999."},
    {-999999.0f, "-999999."}, {-12.25f, "-12.2500"},    {10.5f, "10.50000"},
    {100.0f, "100.0000"},     {1234567.0f, "1234567."},
};

TEST(DisplayText, TruncatedDigitsWithinEightCharacters) {
    for (const DisplayCase& c : kDisplayCases) {
        EXPECT_EQ(display(c.value), c.text) << c.value;
    }
}

// No host sends these; each still gets a short readable text and nothing beyond the limit.
TEST(DisplayText, UnusualValuesStayWithinTheLimit) {
    for (const float v : larkvane::test::kUnusualParameterValues) {
        const std::string text = display(v);
        EXPECT_GE(text.size(), 3u) << v;
        EXPECT_LE(text.size(), static_cast<std::size_t>(kLimit)) << v;
        for (const char ch : text) {
            // The cast matters because isprint is undefined for negative arguments other than EOF,
            // and a plain char may be negative.
            EXPECT_TRUE(std::isprint(static_cast<unsigned char>(ch))) << v;
        }
    }
    EXPECT_NE(display(std::numeric_limits<float>::quiet_NaN()).find("nan"), std::string::npos);
    EXPECT_NE(display(std::numeric_limits<float>::infinity()).find("inf"), std::string::npos);
    EXPECT_EQ(display(-std::numeric_limits<float>::infinity())[0], '-');
    EXPECT_EQ(display(-1e6f)[0], '-');
}

} // namespace
