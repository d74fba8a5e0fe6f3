// The display text of a value, which every binding shows, and its reverse.

#include "core/ParameterText.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/UnusualValues.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using larkvane::formatParameterValue;
using larkvane::parseParameterValue;

constexpr int32_t kLimit = larkvane::kDisplayTextChars;

std::string display(float v, int32_t limit = kLimit) {
    larkvane::test::GuardedBuffer t(static_cast<std::size_t>(limit) + 1);
    formatParameterValue(v, t.data(), limit);
    EXPECT_TRUE(t.guardsIntact()) << v;
    return t.text();
}

uint32_t bitsOf(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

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
            EXPECT_TRUE(std::isprint(static_cast<unsigned char>(ch))) << v;
        }
    }
    EXPECT_NE(display(std::numeric_limits<float>::quiet_NaN()).find("nan"), std::string::npos);
    EXPECT_NE(display(std::numeric_limits<float>::infinity()).find("inf"), std::string::npos);
    EXPECT_EQ(display(-std::numeric_limits<float>::infinity())[0], '-');
    EXPECT_EQ(display(-1e6f)[0], '-');
}

// Shorter limits cut the same text; a limit past 8 is 8, and no limit at all writes nothing.
TEST(DisplayText, LimitsCutTheTextAndNothingElse) {
    for (const float v :
         {0.6f, -12.25f, 123456.7f, 1e30f, -std::numeric_limits<float>::infinity()}) {
        const std::string full = display(v);
        for (int32_t limit = 1; limit < kLimit; ++limit) {
            EXPECT_EQ(display(v, limit), full.substr(0, static_cast<std::size_t>(limit)))
                << v << " in " << limit;
        }
        EXPECT_EQ(display(v, 64), full) << v;
    }
    for (const int32_t limit : {0, -1, std::numeric_limits<int32_t>::min()}) {
        larkvane::test::GuardedBuffer t(16);
        formatParameterValue(0.5f, t.data(), limit);
        EXPECT_TRUE(t.untouched()) << limit;
    }
    formatParameterValue(0.5f, nullptr, kLimit);
}

struct ParseCase {
    const char* text;
    float value;
};

// What a user types, and what the display shows, each to the float it names.
constexpr ParseCase kAccepted[] = {
    {"0.5", 0.5f},
    {" .5 ", 0.5f},
    {"1", 1.0f},
    {"5e-1", 0.5f},
    {"+0.25", 0.25f},
    {"-1", -1.0f},
    {"1.", 1.0f},
    {"\t0.75\t", 0.75f},
    {"1.0e+07", 1e7f},
    {"-1.0e+06", -1e6f},
    {"3.4e+38", 3.4e38f},
    {"9999999.", 9999999.0f},
    {"0.1", 0.1f},
    {"1e-40", 1e-40f},
    {"00.50", 0.5f},
    {"inf", std::numeric_limits<float>::infinity()},
    {"-inf", -std::numeric_limits<float>::infinity()},
};

TEST(ParameterTextParse, NumbersAndDisplayedTextsGiveTheirFloat) {
    for (const ParseCase& c : kAccepted) {
        float value = 42.0f;
        ASSERT_TRUE(parseParameterValue(c.text, &value)) << '"' << c.text << '"';
        EXPECT_EQ(bitsOf(value), bitsOf(c.value)) << '"' << c.text << '"';
    }
    float value = 0.0f;
    ASSERT_TRUE(parseParameterValue("-0.00000", &value));
    EXPECT_EQ(bitsOf(value), bitsOf(-0.0f));
    ASSERT_TRUE(parseParameterValue("nan", &value));
    EXPECT_TRUE(std::isnan(value));
}

// Anything else is refused and leaves the value as it was: no prefix is taken as the number, no
// comma as a decimal point, no hex.
TEST(ParameterTextParse, AnythingElseIsRefusedAndChangesNothing) {
    const char* const refused[] = {"",    " ",   "\t",  "abc",   "0.5x", "0.5 x", "1e",
                                   "+-1", "++1", "--1", "+",     "-",    ".",     "0x10",
                                   "1,5", "0,5", "- 1", "0.5\n", "½",    "1 2"};
    for (const char* text : refused) {
        float value = 42.0f;
        EXPECT_FALSE(parseParameterValue(text, &value)) << '"' << text << '"';
        EXPECT_EQ(value, 42.0f) << '"' << text << '"';
    }
    float value = 42.0f;
    EXPECT_FALSE(parseParameterValue(nullptr, &value));
    EXPECT_EQ(value, 42.0f);
    EXPECT_FALSE(parseParameterValue("0.5", nullptr));
}

// A number the float range cannot hold is an infinity or a zero of its sign, however far out.
TEST(ParameterTextParse, NumbersBeyondTheFloatRangeAreItsEndsOrZero) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const ParseCase beyond[] = {
        {"1e400", kInfinity},         {"-1e400", -kInfinity},   {"1e39", kInfinity},
        {"1e99999999999", kInfinity}, {"1e-50", 0.0f},          {"-1e-50", -0.0f},
        {"0.0000e-9999", 0.0f},       {"1e-99999999999", 0.0f}, {"123456789e-60", 0.0f},
    };
    for (const ParseCase& c : beyond) {
        float value = 42.0f;
        ASSERT_TRUE(parseParameterValue(c.text, &value)) << '"' << c.text << '"';
        EXPECT_EQ(bitsOf(value), bitsOf(c.value)) << '"' << c.text << '"';
    }
}

struct TypedCase {
    const char* typed;
    const char* shown;
};

// The float a text gives shows that text's own digits, even where the nearest float to the number
// shows one less in the last place.
constexpr TypedCase kTyped[] = {
    {"0.009999", "0.009999"},     {"0.01", "0.010000"},      {"0.699999", "0.699999"},
    {"0.7", "0.700000"},          {"0.9", "0.900000"},       {"0.999999", "0.999999"},
    {"5e-1", "0.500000"},         {"-0.3", "-0.30000"},      {"12.34567891", "12.34567"},
    {"0.0099999999", "0.009999"}, {"9999999.5", "9999999."}, {"1e-7", "0.000000"},
};

TEST(ParameterTextParse, AValueShowsTheDigitsTyped) {
    for (const TypedCase& c : kTyped) {
        float value = 0.0f;
        ASSERT_TRUE(parseParameterValue(c.typed, &value)) << c.typed;
        EXPECT_EQ(display(value), c.shown) << c.typed;
        // Never more than one float from the nearest one: the value stays what was typed.
        const float nearest = std::strtof(c.typed, nullptr);
        EXPECT_TRUE(value == nearest || value == std::nextafter(nearest, value)) << c.typed;
        EXPECT_EQ(std::nextafter(nearest, value), std::nextafter(value, value)) << c.typed;
    }
}

// Confirming a shown text, as a user pressing Enter in a host's value box does, keeps the text:
// every k/1000 and a sweep of the floats from 0 to 1.
TEST(ParameterTextParse, AShownTextConfirmedStaysAsShown) {
    const auto confirmed = [](float v) {
        const std::string shown = display(v);
        float back = 0.0f;
        EXPECT_TRUE(parseParameterValue(shown.c_str(), &back)) << shown;
        EXPECT_EQ(display(back), shown) << v;
    };
    for (int k = 0; k <= 1000; ++k) {
        confirmed(static_cast<float>(k / 1000.0));
    }
    for (uint32_t bits = 0; bits <= 0x3F800000u; bits += 0x1FFF) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        confirmed(v);
    }
}

// Every text the display writes reads back, and within 0 to 1 it names a value no further from
// the shown one than the digits the display cut.
TEST(ParameterTextParse, EveryDisplayedTextReadsBack) {
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 0x7FFF) {
        float v;
        const uint32_t pattern = static_cast<uint32_t>(bits);
        std::memcpy(&v, &pattern, sizeof v);
        const std::string shown = display(v);
        float back = 0.0f;
        ASSERT_TRUE(parseParameterValue(shown.c_str(), &back)) << shown;
        if (v >= 0.0f && v <= 1.0f) {
            EXPECT_LE(std::fabs(back - v), 1.5e-6f) << shown;
        }
        EXPECT_EQ(std::isnan(back), std::isnan(v)) << shown;
    }
}

} // namespace
