// What the plug-in writes into the host's buffers, what it reads from them, and what it does
// with a null pointer where a buffer was due.

#include "HostHarness.h"
#include "core/StateChunk.h"
#include "tests/support/UnusualValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace hosttest {
namespace {

// Sends the text requests through an instance's dispatcher and checks both the answer and the
// bytes in and around the host's buffer. Tables of cases drive the loops: a row names the request,
// its index and the limit or answer expected, and a GuardedBuffer cut to the exact size shows a
// write or read that goes too far. Each test makes its own Instance, so a name or parameter set in
// one test is gone in the next, while the rows inside one test share an instance and run in table
// order.
constexpr auto kChunk = static_cast<intptr_t>(larkvane::kChunkSize);

struct CanDoCase {
    const char* text;
    intptr_t answer;
};

// The first three rows are the accepted texts. The later rows include near misses of them: other
// case, a space before or after, one letter more or less, two accepted texts run together. A match
// by prefix or without regard to case would answer 1 for some of these and fail.
const CanDoCase kCanDo[] = {
    {"plugAsChannelInsert", 1},
    {"plugAsSend", 1},
    {"x2in2out", 1},
    {"receiveVstMidiEvent", -1},
    {"receiveVstEvents", -1},
    {"sendVstMidiEvent", -1},
    {"bypass", -1},
    {"", -1},
    {"X2IN2OUT", -1},
    {"plugasSend", -1},
    {"x2in2out ", -1},
    {"x2in2outs", -1},
    {"plugAsSen", -1},
    {"x2in2", -1},
    {" x2in2out", -1},
    {"plugAsChannelInsertplugAsSend", -1},
};

TEST(CanDo, AnswersOneOrMinusOneNeverZero) {
    Instance instance;
    for (const CanDoCase& c : kCanDo) {
        std::string text = c.text; // the host's own copy, not the plug-in's literal
        EXPECT_EQ(instance.dispatch(vst::effCanDo, 0, 0, text.data()), c.answer)
            << "\"" << c.text << "\"";
    }
}

// Compared as whole strings: a host's text may end right at its terminator.
TEST(CanDo, ReadsNoFurtherThanTheTerminator) {
    Instance instance;
    // sizeof a literal counts its terminator, so this is 10 characters and the zero, 11 bytes, and
    // the buffer ends right behind the zero.
    GuardedBuffer exact(sizeof "plugAsSend");
    std::memcpy(exact.data(), "plugAsSend", sizeof "plugAsSend");
    EXPECT_EQ(instance.dispatch(vst::effCanDo, 0, 0, exact.data()), 1);
    // The shortest text there is, a lone terminator: it must be refused without a look at a second
    // byte.
    GuardedBuffer empty(1);
    empty.data()[0] = '\0';
    EXPECT_EQ(instance.dispatch(vst::effCanDo, 0, 0, empty.data()), -1);
}

struct TextRequest {
    const char* name;
    int32_t opcode;
    int32_t index;
    std::size_t limit; // characters, without the terminator
};

const TextRequest kTextRequests[] = {
    {"effect name", vst::effGetEffectName, 0, 32}, {"vendor", vst::effGetVendorString, 0, 64},
    {"product", vst::effGetProductString, 0, 64},  {"program name", vst::effGetProgramName, 0, 24},
    {"name 0", vst::effGetParamName, 0, 8},        {"name 9", vst::effGetParamName, 9, 8},
    {"label 0", vst::effGetParamLabel, 0, 8},      {"label 9", vst::effGetParamLabel, 9, 8},
    {"display 0", vst::effGetParamDisplay, 0, 8},  {"display 9", vst::effGetParamDisplay, 9, 8},
};

// Hosts often hand over exactly limit + 1 bytes: the text and its zero must fit, nothing beyond.
void expectFits(const Instance& instance, const TextRequest& r, const std::string& context = "") {
    // A limit of 8 gives 9 bytes, so a text of 8 characters fits only if its zero is the very last
    // byte.
    GuardedBuffer buffer(r.limit + 1);
    instance.dispatch(r.opcode, r.index, 0, buffer.data());
    EXPECT_TRUE(buffer.guardsIntact()) << r.name << context;
    EXPECT_TRUE(buffer.terminated()) << r.name << context;
    EXPECT_LE(buffer.bytesWritten(), r.limit + 1) << r.name << context;
}

TEST(TextLimits, EveryTextFitsItsBuffer) {
    Instance instance;
    for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
        for (const TextRequest& r : kTextRequests) {
            TextRequest atIndex = r;
            // The identity texts and the program name belong to the whole plug-in and keep the
            // table's index 0. The name, label and display rows take the index of the outer loop
            // instead, so they cover every parameter and not just 0 and 9.
            if (r.opcode != vst::effGetEffectName && r.opcode != vst::effGetVendorString &&
                r.opcode != vst::effGetProductString && r.opcode != vst::effGetProgramName) {
                atIndex.index = i;
            }
            expectFits(instance, atIndex);
        }
    }
}

TEST(TextLimits, IdentityTextsLeaveTheRestOfALargeBufferAlone) {
    Instance instance;
    for (const ExpectedText& t : kIdentityTexts) {
        GuardedBuffer buffer(256);
        instance.dispatch(t.opcode, 0, 0, buffer.data());
        EXPECT_EQ(buffer.text(), t.text);
        // Exactly the text and its zero: "Larkvane" makes 9 bytes of the 256. Padding the rest
        // with zeros would pass the text check above but fail here.
        EXPECT_EQ(buffer.bytesWritten(), std::strlen(t.text) + 1);
    }
}

// Display texts for values no host should send still fit the 8 characters.
TEST(TextLimits, DisplayOfAnyValueFits) {
    Instance instance;
    for (float v : larkvane::test::kUnusualParameterValues) {
        for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
            // Set through the descriptor's own function pointer, as a host does it. The display is
            // asked for right after, before the next value replaces this one.
            instance.effect()->setParameter(instance.effect(), i, v);
            expectFits(instance, {"display", vst::effGetParamDisplay, i, 8},
                       " value " + std::to_string(v));
        }
    }
}

#if defined(__x86_64__)
// A host's user-interface thread may treat subnormals as zero: the text still shows the value
// that is stored, and the thread gets its own mode back.
TEST(TextLimits, DisplayDoesNotDependOnTheThreadsFloatingPointMode) {
    struct DisplayCase {
        float value;
        const char* text;
    };
    // The first three values are subnormal, so a thread in the host's mode would take them for
    // zero in a comparison and lose the minus sign of the negative ones. -0.5 is an ordinary value
    // for contrast. Each text fills the 8 characters exactly, sign and point included.
    const DisplayCase cases[] = {
        {-std::numeric_limits<float>::denorm_min(), "-0.00000"},
        {-1e-40f, "-0.00000"},
        {std::numeric_limits<float>::denorm_min(), "0.000000"},
        {-0.5f, "-0.50000"},
    };
    Instance instance;
    const unsigned int saved = _mm_getcsr();
    const unsigned int hostMode = saved | 0x8040u; // flush-to-zero and denormals-are-zero
    for (const DisplayCase& c : cases) {
        instance.effect()->setParameter(instance.effect(), 4, c.value);
        GuardedBuffer buffer(9);
        // The mode is on for the one request only. The parameter is stored beforehand in the
        // thread's usual mode, so the display is the only step under test.
        _mm_setcsr(hostMode);
        instance.dispatch(vst::effGetParamDisplay, 4, 0, buffer.data());
        // Read before the next line restores the saved mode, or the check would see the test's own
        // setting and not what the plug-in left behind.
        const unsigned int after = _mm_getcsr();
        _mm_setcsr(saved);
        EXPECT_EQ(buffer.text(), c.text) << c.value;
        // The control bits, that is; the exception flags below them only ever collect.
        EXPECT_EQ(after & ~0x3Fu, hostMode & ~0x3Fu) << c.value;
    }
}
#endif

TEST(TextLimits, LongProgramNameIsCutToTwentyFourCharacters) {
    Instance instance;
    for (const larkvane::test::ProgramNameCase& c : larkvane::test::programNameCases()) {
        // A copy the test owns and can pass on as a writable pointer, since dispatch takes no
        // const text.
        std::string sent = c.sent;
        EXPECT_EQ(instance.dispatch(vst::effSetProgramName, 0, 0, sent.data()), 0);
        // Room for 24 characters and the zero. The answer to effSetProgramName is 0 whether or not
        // the name had to be cut.
        GuardedBuffer buffer(25);
        instance.dispatch(vst::effGetProgramName, 0, 0, buffer.data());
        EXPECT_TRUE(buffer.guardsIntact());
        EXPECT_EQ(buffer.text(), c.kept);
    }
}

TEST(TextLimits, ProgramNameReadsNoFurtherThanTheTerminator) {
    Instance instance;
    // 7 bytes, "Crunch" and its zero, so a copy of a fixed 24 characters would run past the end of
    // the host's text.
    GuardedBuffer name(sizeof "Crunch");
    std::memcpy(name.data(), "Crunch", sizeof "Crunch");
    instance.dispatch(vst::effSetProgramName, 0, 0, name.data());
    EXPECT_EQ(instance.programName(), "Crunch");
}

TEST(TextLimits, IndexOutsideTheParametersWritesNothing) {
    Instance instance;
    for (int32_t opcode : {vst::effGetParamName, vst::effGetParamLabel, vst::effGetParamDisplay}) {
        for (int32_t index : larkvane::test::kInvalidParameterIndexes) {
            GuardedBuffer buffer(9);
            // Not even a terminator is written for a bad index, so the answer 0 comes with a
            // buffer that still holds what the host had in it.
            EXPECT_EQ(instance.dispatch(opcode, index, 0, buffer.data()), 0);
            EXPECT_TRUE(buffer.untouched()) << "opcode " << opcode << " index " << index;
        }
    }
}

struct NullRequest {
    const char* name;
    int32_t opcode;
    int32_t index;
    // The effSetChunk rows pass the full chunk size here, which leaves the null pointer as the
    // only thing wrong with the request.
    intptr_t value;
    // The same answer the request gives with a buffer, except for effGetChunk: the identity
    // requests still say 1 though no text was written, and effCanDo treats null like an unknown
    // text, -1.
    intptr_t answer;
};

// effGetChunk answers 0 here: with nowhere to put the address, no chunk was handed over.
const NullRequest kNullRequests[] = {
    {"effSetProgramName", vst::effSetProgramName, 0, 0, 0},
    {"effGetProgramName", vst::effGetProgramName, 0, 0, 0},
    {"effGetParamLabel", vst::effGetParamLabel, 0, 0, 0},
    {"effGetParamDisplay", vst::effGetParamDisplay, 0, 0, 0},
    {"effGetParamName", vst::effGetParamName, 0, 0, 0},
    {"effGetEffectName", vst::effGetEffectName, 0, 0, 1},
    {"effGetVendorString", vst::effGetVendorString, 0, 0, 1},
    {"effGetProductString", vst::effGetProductString, 0, 0, 1},
    {"effCanDo", vst::effCanDo, 0, 0, -1},
    {"effGetChunk bank", vst::effGetChunk, 0, 0, 0},
    {"effGetChunk program", vst::effGetChunk, 1, 0, 0},
    {"effSetChunk bank", vst::effSetChunk, 0, kChunk, 0},
    {"effSetChunk program", vst::effSetChunk, 1, kChunk, 0},
};

TEST(NullPointers, IgnoredWithTheUsualAnswer) {
    Instance instance;
    // Parameter 4 is set before the snapshot, so the comparison after the loop also covers a value
    // chosen by the host.
    instance.effect()->setParameter(instance.effect(), 4, 0.125f);
    const auto parameters = instance.parameters();
    for (const NullRequest& r : kNullRequests) {
        EXPECT_EQ(instance.dispatch(r.opcode, r.index, r.value, nullptr), r.answer) << r.name;
    }
    EXPECT_EQ(instance.parameters(), parameters);
    // The first row sent a null name, which must neither clear nor replace the one the instance
    // started with.
    EXPECT_EQ(instance.programName(), "Default");
}

} // namespace
} // namespace hosttest
