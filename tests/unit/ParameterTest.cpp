/*
 * Drives a plug-in instance through the calls a host makes for parameters and the program name,
 * and checks what comes back. Each test makes its own instance, so the table of expected defaults
 * also serves to show that slots which were not set have stayed as they were. Values are mostly
 * compared as bits, which tells -0.0 from 0.0. Texts go into guarded or pre-filled buffers, so a
 * write past the limit is noticed.
 */
#include "tests/support/BitView.h"
#include "tests/support/DefaultSetting.h"
#include "tests/support/EngineRuns.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/UnusualValues.h"
#include "tests/support/VstInstance.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace larkvane {
namespace {

using test::bitsOf;

struct ParameterRow {
    const char* name;
    // The default as the bit pattern of a float, so a neighbouring value does not pass. 0x3F333333
    // lies just below 0.7 and is therefore shown as 0.699999, while 0x3F19999A lies just above 0.6
    // and is shown as 0.600000.
    uint32_t defaultBits;
    const char* display;
};

constexpr ParameterRow kExpected[kParameterCount] = {
    {"Compres", 0x3F19999A, "0.600000"}, {"Presnce", 0x3F4CCCCD, "0.800000"},
    {"High", 0x3F333333, "0.699999"},    {"Mid", 0x3F000000, "0.500000"},
    {"Low", 0x3F333333, "0.699999"},     {"Sub", 0x3ECCCCCD, "0.400000"},
    {"HSpeakr", 0x3F4CCCCD, "0.800000"}, {"LSpeakr", 0x3ECCCCCD, "0.400000"},
    {"Speed", 0x3F4CCCCD, "0.800000"},   {"Output", 0x3F4CCCCD, "0.800000"},
};

using test::GuardedBuffer;

// Hosts hand over the limit plus the terminator.
constexpr std::size_t kTextBytes = vst::kMaxParamStrLen + 1;

TEST(Parameters, FreshInstanceHasTheDefaultsNamesLabelsAndTexts) {
    auto fx = test::makeInstance();
    for (int i = 0; i < kParameterCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bitsOf(fx->getParameter(i)), kExpected[i].defaultBits);

        // New buffers for each index, so a text left by the previous parameter cannot pass for
        // this one.
        GuardedBuffer name(kTextBytes), label(kTextBytes), display(kTextBytes);
        fx->getParameterName(i, name.data());
        fx->getParameterLabel(i, label.data());
        fx->getParameterDisplay(i, display.data());
        EXPECT_STREQ(name.data(), kExpected[i].name);
        EXPECT_STREQ(label.data(), "");
        EXPECT_STREQ(display.data(), kExpected[i].display);
        EXPECT_TRUE(name.guardsIntact());
        EXPECT_TRUE(label.guardsIntact());
        EXPECT_TRUE(display.guardsIntact());
    }
}

TEST(Parameters, SetStoresTheValueUnchangedAndTheTextFollowsIt) {
    auto fx = test::makeInstance();
    // Values that clamping or clean-up would alter: some lie outside 0..1, -0.0 would lose its
    // sign, and 1e-40f is subnormal and would become 0 if flushed.
    const float values[] = {1.5f, -0.25f, 0.3f, -0.0f, 1e-40f, 7.0e6f};
    for (const float value : values) {
        fx->setParameter(kMid, value);
        EXPECT_EQ(bitsOf(fx->getParameter(kMid)), bitsOf(value));
    }
    fx->setParameter(kMid, std::nanf(""));
    // Only being NaN is checked here, not which NaN bits are stored.
    EXPECT_TRUE(std::isnan(fx->getParameter(kMid)));

    fx->setParameter(kMid, 1.5f);
    GuardedBuffer display(kTextBytes);
    fx->getParameterDisplay(kMid, display.data());
    EXPECT_STREQ(display.data(), "1.500000");
    // Only the one slot moved.
    for (int i = 0; i < kParameterCount; ++i) {
        if (i != kMid) {
            EXPECT_EQ(bitsOf(fx->getParameter(i)), kExpected[i].defaultBits);
        }
    }
}

TEST(Parameters, InvalidIndexesReadZeroChangeNothingAndWriteNoText) {
    auto fx = test::makeInstance();
    for (const int32_t index : test::kInvalidParameterIndexes) {
        SCOPED_TRACE(index);
        // The value differs from every default, so a write that landed in a valid slot would show
        // in the loop at the end.
        fx->setParameter(index, 0.123f);
        EXPECT_EQ(bitsOf(fx->getParameter(index)), bitsOf(0.0f));

        GuardedBuffer name(kTextBytes), label(kTextBytes), display(kTextBytes);
        fx->getParameterName(index, name.data());
        fx->getParameterLabel(index, label.data());
        fx->getParameterDisplay(index, display.data());
        // Untouched is stricter than empty: not even a terminator may be written.
        EXPECT_TRUE(name.untouched());
        EXPECT_TRUE(label.untouched());
        EXPECT_TRUE(display.untouched());
    }
    for (int i = 0; i < kParameterCount; ++i) {
        EXPECT_EQ(bitsOf(fx->getParameter(i)), kExpected[i].defaultBits);
    }
}

// The engine limits what it uses to 0..1, but what the host stored is what it reads back, sees
// displayed and gets in the chunk, also after processing.
TEST(Parameters, ProcessingLeavesStoredValuesAsTheyAre) {
    auto fx = test::makeInstance();
    fx->setParameter(kCompres, 5.0f);
    fx->setParameter(kSpeed, -2.0f);
    fx->setParameter(kOutput, std::nanf(""));
    float left[16] = {}, right[16] = {};
    float* io[2] = {left, right};
    // The same pointers serve as input and output, so the block is processed in place, on silence.
    fx->processReplacing(io, io, 16);
    EXPECT_EQ(bitsOf(fx->getParameter(kCompres)), bitsOf(5.0f));
    EXPECT_EQ(bitsOf(fx->getParameter(kSpeed)), bitsOf(-2.0f));
    EXPECT_TRUE(std::isnan(fx->getParameter(kOutput)));
    GuardedBuffer display(kTextBytes);
    fx->getParameterDisplay(kCompres, display.data());
    EXPECT_STREQ(display.data(), "5.000000");
    void* data = nullptr;
    fx->getChunk(&data, false);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Puts the chunk's first four bytes together with the lowest first: 5.0f is 0x40A00000, stored
    // as 00 00 A0 40. The top byte is widened before the shift, since a value of 0x80 or more
    // would not fit a signed int.
    const uint32_t stored =
        bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    EXPECT_EQ(stored, bitsOf(5.0f));
    // The stored output value is NaN, yet it must not reach the samples.
    for (const float sample : left) {
        EXPECT_TRUE(std::isfinite(sample));
    }
}

// Whatever a host stored, the display text stays within the host's 8 characters.
TEST(Parameters, DisplayOfAnyStoredValueFitsTheHostBuffer) {
    auto fx = test::makeInstance();
    for (const float value : test::kUnusualParameterValues) {
        fx->setParameter(kHigh, value);
        GuardedBuffer display(kTextBytes);
        fx->getParameterDisplay(kHigh, display.data());
        EXPECT_LE(std::strlen(display.data()), vst::kMaxParamStrLen) << value;
        EXPECT_TRUE(display.guardsIntact()) << value;
    }
}

TEST(ProgramName, StartsAsDefaultAndKeepsAtMost24Characters) {
    auto fx = test::makeInstance();
    char text[40];
    std::memset(text, '#', sizeof text);
    fx->getProgramName(text);
    EXPECT_STREQ(text, "Default");

    for (const test::ProgramNameCase& c : test::programNameCases()) {
        // setProgramName is given a writable pointer, so each name is sent from a copy of its own.
        std::string sent = c.sent;
        fx->setProgramName(sent.data());
        // Refilled for every name, so that leftovers of an earlier one cannot hide a stray write.
        std::memset(text, '#', sizeof text);
        fx->getProgramName(text);
        EXPECT_EQ(std::string(text), c.kept);
        // With a limit of 24, the name takes indexes 0 to 23 and the terminator at most index 24,
        // so everything from 25 on must still be the filler.
        for (std::size_t i = vst::kMaxProgNameLen + 1; i < sizeof text; ++i) {
            ASSERT_EQ(text[i], '#') << "wrote past the program name limit";
        }
    }
}

} // namespace
} // namespace larkvane
