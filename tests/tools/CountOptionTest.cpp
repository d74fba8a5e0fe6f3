// The options that count instances and frames refuse what is not such a count before anything
// is written, as every usage error: status 2 and one line.

#include "ToolHarness.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sndfile.h>

namespace tooltest {
namespace {

// There is no status field, because each of these cases must end with 2. The message is the text
// the refusal has to show, often just the option's name where the exact wording does not matter.
struct BadCount {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

using larkvane::test::operator<<;

class CountRejects : public ::testing::TestWithParam<BadCount> {};

TEST_P(CountRejects, AsAUsageErrorWritingNothing) {
    const BadCount& c = GetParam();
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    std::vector<std::string> args = c.args;
    // The rest of the command line is a readable input and an ordinary output, which leaves the
    // option under test as the reason to refuse.
    args.insert(args.end(), {folder.file("in.wav"), "-o", folder.file("out.wav")});
    expectRefusal(runRender(args), 2, c.message);
    // Only the input may remain; an out.wav here would mean that rendering began before the
    // options were checked.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"});
}

// The limits are tested one step outside: 0 and 1001 for instances, -1 and 2147483648 for preroll.
// InstanceHuge does not fit in 64 bits, and 1e400 is beyond the largest double, about 1.8e308. The
// two WithAnalyze cases use counts that are valid by themselves, so it is the combination that
// must be refused.
INSTANTIATE_TEST_SUITE_P(
    Values, CountRejects,
    ::testing::Values(
        BadCount{"InstanceZero", {"--instance", "0"}, "--instance: Value 0 not in range 1 to 1000"},
        BadCount{"InstanceNegative", {"--instance", "-3"}, "--instance"},
        BadCount{"InstanceAboveTheLargest", {"--instance", "1001"}, "not in range 1 to 1000"},
        BadCount{"InstanceHuge", {"--instance", "99999999999999999999"}, "--instance"},
        BadCount{"InstanceFraction", {"--instance", "1.5"}, "--instance"},
        BadCount{"InstanceNotANumber", {"--instance", "second"}, "--instance"},
        BadCount{"InstanceEmpty", {"--instance", ""}, "--instance"},
        BadCount{"InstanceWithAnalyze", {"--instance", "2", "--analyze", "x.png"}, "leave out"},
        BadCount{"PrerollNegative", {"--preroll", "-1"}, "--preroll"},
        BadCount{
            "PrerollAboveTheLargest", {"--preroll", "2147483648"}, "not in range 0 to 2147483647"},
        BadCount{"PrerollFraction", {"--preroll", "1.5"}, "--preroll"},
        BadCount{"PrerollNotANumber", {"--preroll", "long"}, "--preroll"},
        BadCount{"PrerollWithAnalyze", {"--preroll", "1024", "--analyze", "x.png"}, "leave out"},
        BadCount{"TailNaN", {"--tail", "nan"}, "--tail: 'nan' is not a finite number"},
        BadCount{"TailInfinite", {"--tail", "inf"}, "--tail: 'inf' is not a finite number"},
        BadCount{"TailBeyondDouble", {"--tail", "1e400"}, "is not a finite number"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tooltest
