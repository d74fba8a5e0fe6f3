// Every request the plug-in answers, with the answer a host gets, and the silence of all others.

#include "HostHarness.h"
#include "core/StateChunk.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace hosttest {
namespace {

// Sends requests to plug-in instances through dispatch and checks the answer, the host log and the
// state left behind. The rows of kRequests drive one parameterized test, where Pointer picks what
// a row hands over. kHandled is compared with the opcodes of those rows and serves as the skip
// list when opcodes 0 to 255 are tried, so a new request needs both a row and its number.
// hostLog() is shared between tests: one that counts host calls clears it first, and doing so
// before or after making the Instance decides the count expected.
enum class Pointer { none, text, chunkOut, chunkIn };

constexpr auto kChunk = static_cast<intptr_t>(larkvane::kChunkSize);

struct Request {
    const char* name;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    Pointer ptr;
    float opt;
    intptr_t answer;
};

using larkvane::test::operator<<;

constexpr float kRate = 48000.0f;

const Request kRequests[] = {
    {"effOpen", vst::effOpen, 0, 0, Pointer::none, 0, 0},
    {"effSetProgram 0", vst::effSetProgram, 0, 0, Pointer::none, 0, 0},
    {"effSetProgram 3", vst::effSetProgram, 0, 3, Pointer::none, 0, 0},
    {"effGetProgram", vst::effGetProgram, 0, 0, Pointer::none, 0, 0},
    {"effSetProgramName", vst::effSetProgramName, 0, 0, Pointer::text, 0, 0},
    {"effGetProgramName", vst::effGetProgramName, 0, 0, Pointer::text, 0, 0},
    {"effGetParamLabel", vst::effGetParamLabel, 3, 0, Pointer::text, 0, 0},
    {"effGetParamDisplay", vst::effGetParamDisplay, 3, 0, Pointer::text, 0, 0},
    {"effGetParamName", vst::effGetParamName, 3, 0, Pointer::text, 0, 0},
    {"effSetSampleRate", vst::effSetSampleRate, 0, 0, Pointer::none, kRate, 0},
    {"effSetBlockSize", vst::effSetBlockSize, 0, 512, Pointer::none, 0, 0},
    {"effMainsChanged off", vst::effMainsChanged, 0, 0, Pointer::none, 0, 0},
    {"effMainsChanged on", vst::effMainsChanged, 0, 1, Pointer::none, 0, 0},
    {"effEditGetRect", vst::effEditGetRect, 0, 0, Pointer::text, 0, 1},
    {"effEditOpen", vst::effEditOpen, 0, 0, Pointer::text, 0, 0},
    {"effEditClose", vst::effEditClose, 0, 0, Pointer::none, 0, 1},
    {"effEditIdle", vst::effEditIdle, 0, 0, Pointer::none, 0, 0},
    {"effIdentify", vst::effIdentify, 0, 0, Pointer::none, 0, 0x4E764566},
    {"effGetChunk bank", vst::effGetChunk, 0, 0, Pointer::chunkOut, 0, kChunk},
    {"effGetChunk program", vst::effGetChunk, 1, 0, Pointer::chunkOut, 0, kChunk},
    {"effSetChunk bank", vst::effSetChunk, 0, kChunk, Pointer::chunkIn, 0, 0},
    {"effSetChunk program", vst::effSetChunk, 1, kChunk, Pointer::chunkIn, 0, 0},
    {"effCanBeAutomated 0", vst::effCanBeAutomated, 0, 0, Pointer::none, 0, 1},
    {"effCanBeAutomated 9", vst::effCanBeAutomated, 9, 0, Pointer::none, 0, 1},
    {"effCanBeAutomated -1", vst::effCanBeAutomated, -1, 0, Pointer::none, 0, 1},
    {"effCanBeAutomated 1000", vst::effCanBeAutomated, 1000, 0, Pointer::none, 0, 1},
    {"effGetPlugCategory", vst::effGetPlugCategory, 0, 0, Pointer::none, 0, 1},
    {"effGetEffectName", vst::effGetEffectName, 0, 0, Pointer::text, 0, 1},
    {"effGetVendorString", vst::effGetVendorString, 0, 0, Pointer::text, 0, 1},
    {"effGetProductString", vst::effGetProductString, 0, 0, Pointer::text, 0, 1},
    {"effGetVendorVersion", vst::effGetVendorVersion, 0, 0, Pointer::none, 0, 1000},
    {"effCanDo x2in2out", vst::effCanDo, 0, 0, Pointer::text, 0, 1},
    {"effGetTailSize", vst::effGetTailSize, 0, 0, Pointer::none, 0, 0},
    {"effGetVstVersion", vst::effGetVstVersion, 0, 0, Pointer::none, 0, 2400},
    {"effEditKeyDown", vst::effEditKeyDown, 'a', 0, Pointer::none, 0, 0},
    {"effEditKeyUp", vst::effEditKeyUp, 'a', 0, Pointer::none, 0, 0},
};

// The opcodes of the table above and effClose: the plug-in's whole vocabulary.
const std::set<int32_t> kHandled = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15,
                                    19, 22, 23, 24, 26, 35, 45, 47, 48, 49, 51, 52, 58, 59, 60};

class RequestTableTest : public ::testing::TestWithParam<Request> {
  protected:
    // Runs before the test body makes its Instance, so the call the plug-in makes while being
    // created is counted: that is the 1 expected below.
    void SetUp() override { hostLog() = HostLog(); }
};

TEST_P(RequestTableTest, AnswersAsTheInterfaceDefines) {
    const Request& r = GetParam();
    Instance instance;
    char text[128] = "x2in2out";
    void* chunkOut = nullptr;
    std::vector<uint8_t> chunkIn = instance.chunk();
    ASSERT_EQ(chunkIn.size(), larkvane::kChunkSize);
    void* ptr = nullptr;
    switch (r.ptr) {
    case Pointer::none:
        break;
    case Pointer::text:
        ptr = text;
        break;
    case Pointer::chunkOut:
        ptr = &chunkOut;
        break;
    case Pointer::chunkIn:
        ptr = chunkIn.data();
        break;
    }
    EXPECT_EQ(instance.dispatch(r.opcode, r.index, r.value, ptr, r.opt), r.answer);
    if (r.ptr == Pointer::chunkOut) {
        EXPECT_NE(chunkOut, nullptr);
    }
    // A request never makes the plug-in call its host.
    EXPECT_EQ(hostLog().calls, 1);
    // No valid program number exists, so no request moves the current program.
    EXPECT_EQ(instance.dispatch(vst::effGetProgram), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, RequestTableTest, ::testing::ValuesIn(kRequests),
                         [](const ::testing::TestParamInfo<Request>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // GoogleTest takes letters, digits and underscores in these
                                 // names, so "effCanBeAutomated -1" becomes effCanBeAutomated__1.
                                 // The cast matters because isalnum is undefined for negative char
                                 // values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

TEST(RequestTable, TableCoversEveryHandledOpcode) {
    std::set<int32_t> inTable = {vst::effClose};
    for (const Request& r : kRequests) {
        inTable.insert(r.opcode);
    }
    // Equality works both ways: a row whose opcode is not in kHandled fails, and so does a number
    // in kHandled without a row. Several rows for one opcode, such as the two of effGetChunk, fold
    // into one element.
    EXPECT_EQ(inTable, kHandled);
}

TEST(RequestTable, IdentityTexts) {
    Instance instance;
    std::vector<ExpectedText> texts(std::begin(kIdentityTexts), std::end(kIdentityTexts));
    texts.push_back(kProgramNameText);
    for (const ExpectedText& t : texts) {
        char buffer[128];
        // No zero byte is left in the buffer, so the comparison holds only if the plug-in writes
        // the terminator as well as the text.
        std::memset(buffer, 'x', sizeof buffer);
        instance.dispatch(t.opcode, 0, 0, buffer);
        EXPECT_STREQ(buffer, t.text) << "opcode " << t.opcode;
    }
}

// The current program number is kept whenever it lies below the program count, 0: a negative
// number is stored and read back, anything from 0 up leaves the number as it was. The value is
// pointer-wide; one below the 32-bit range is kept as the lowest 32-bit number.
struct ProgramCase {
    intptr_t sent;
    intptr_t current;
};

// The wide rows tell a comparison at full width from one after truncation: UINT32_MAX cut to 32
// bits would be -1 and be kept, yet 0 is expected. They need 64-bit pointers, hence the condition.
const ProgramCase kProgramCases[] = {
    {-1, -1},
    {-7, -7},
    {INT32_MIN, INT32_MIN},
    {0, 0},
    {1, 0},
    {3, 0},
    {INT32_MAX, 0},
#if INTPTR_MAX > INT32_MAX
    {static_cast<intptr_t>(INT32_MIN) - 1, INT32_MIN},
    {INTPTR_MIN, INT32_MIN},
    {static_cast<intptr_t>(UINT32_MAX), 0},
    {INTPTR_MAX, 0},
#endif
};

TEST(RequestTable, ProgramNumberBelowTheCountIsKept) {
    for (const ProgramCase& c : kProgramCases) {
        SCOPED_TRACE(c.sent);
        Instance instance;
        const std::vector<uint8_t> chunk = instance.chunk();
        EXPECT_EQ(instance.dispatch(vst::effSetProgram, 0, c.sent), 0);
        EXPECT_EQ(instance.dispatch(vst::effGetProgram), c.current);
        // A number the count does not allow leaves a stored one alone; a new one replaces it.
        instance.dispatch(vst::effSetProgram, 0, 2);
        // With -7 sent first, 2 is refused and -7 stays; -3 is then taken. With 3 sent first, the
        // number is 0 until -3 arrives.
        EXPECT_EQ(instance.dispatch(vst::effGetProgram), c.current);
        instance.dispatch(vst::effSetProgram, 0, -3);
        EXPECT_EQ(instance.dispatch(vst::effGetProgram), -3);
        // The number is all that moves.
        EXPECT_EQ(instance.programName(), "Default");
        EXPECT_EQ(instance.chunk(), chunk);
    }
}

TEST(RequestTable, SampleRateAndBlockSizeChangeNothingTheHostSees) {
    Instance instance;
    const vst::AEffect before = *instance.effect();
    const auto parameters = instance.parameters();
    instance.dispatch(vst::effSetSampleRate, 0, 0, nullptr, 96000.0f);
    instance.dispatch(vst::effSetBlockSize, 0, 4096);
    EXPECT_EQ(std::memcmp(&before, instance.effect(), sizeof before), 0);
    EXPECT_EQ(instance.parameters(), parameters);
}

// The rate reaches the engine: the same block at another rate gives another output, and the
// rate the base class starts with is 44100.
TEST(RequestTable, SampleRateReachesProcessing) {
    // Each instance processes the block once from its starting state, so the rate is all that
    // differs between them.
    Instance atDefault, at44100, at96000;
    at44100.dispatch(vst::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    at96000.dispatch(vst::effSetSampleRate, 0, 0, nullptr, 96000.0f);
    const auto input = testSignal<double>(512, 1);
    const auto outDefault = atDefault.processDouble(input);
    EXPECT_EQ(outDefault, at44100.processDouble(input));
    EXPECT_NE(outDefault, at96000.processDouble(input));
}

// Everything outside the table answers 0 and reaches nothing: buffers handed over stay as they
// were, the settings stay, the host hears nothing.
TEST(RequestTable, UnknownOpcodesAnswerZeroAndTouchNothing) {
    Instance instance;
    // Cleared after the instance exists, so its creation call is dropped and 0 is expected at the
    // end, not 1 as in the table test.
    hostLog() = HostLog();
    // Goes through the descriptor's function pointer rather than an opcode, and before the
    // snapshots, so that they hold the changed setting.
    instance.effect()->setParameter(instance.effect(), 2, 0.25f);
    const auto parameters = instance.parameters();
    const auto chunk = instance.chunk();
    const vst::AEffect descriptor = *instance.effect();
    for (int32_t opcode = 0; opcode <= 255; ++opcode) {
        if (kHandled.count(opcode) != 0) {
            continue;
        }
        for (intptr_t value : {intptr_t{0}, intptr_t{1}, intptr_t{40}}) {
            for (int32_t index : {0, 1, 9, -1}) {
                GuardedBuffer buffer(256);
                EXPECT_EQ(instance.dispatch(opcode, index, value, buffer.data(), 1.0f), 0)
                    << "opcode " << opcode << " index " << index << " value " << value;
                EXPECT_TRUE(buffer.untouched()) << "opcode " << opcode;
            }
        }
    }
    EXPECT_EQ(instance.parameters(), parameters);
    EXPECT_EQ(instance.chunk(), chunk);
    EXPECT_EQ(instance.programName(), "Default");
    EXPECT_EQ(std::memcmp(&descriptor, instance.effect(), sizeof descriptor), 0);
    EXPECT_EQ(hostLog().calls, 0);
}

TEST(RequestTable, EditorRequestsWithNoWindowLeaveTheirPointerAlone) {
    Instance instance;
    for (int32_t opcode : {vst::effEditOpen, vst::effEditClose, vst::effEditIdle}) {
        GuardedBuffer buffer(64);
        instance.dispatch(opcode, 0, 0, buffer.data());
        EXPECT_TRUE(buffer.untouched()) << "opcode " << opcode;
    }
}

// The rectangle is the plug-in's: one pointer is written, to the editor's default size while
// no editor is open, and nothing past it.
TEST(RequestTable, EditorRectangleIsOnePointerToTheDefaultSize) {
    Instance instance;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a marker compared, never followed
    const auto guard = reinterpret_cast<vst::ERect*>(uintptr_t{0xA5A5A5A5u});
    vst::ERect* slots[2] = {nullptr, guard};
    EXPECT_EQ(instance.dispatch(vst::effEditGetRect, 0, 0, slots), 1);
    EXPECT_EQ(slots[1], guard);
    ASSERT_NE(slots[0], nullptr);
    EXPECT_EQ(slots[0]->top, 0);
    EXPECT_EQ(slots[0]->left, 0);
    EXPECT_EQ(slots[0]->bottom, 420);
    EXPECT_EQ(slots[0]->right, 720);
    EXPECT_EQ(instance.dispatch(vst::effEditGetRect), 0) << "no pointer, no answer";
}

} // namespace
} // namespace hosttest
