// --instance N: the render of the N-th instance made on its thread, as a host that made others
// first gets it.

#include "ToolHarness.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sndfile.h>

namespace tooltest {
namespace {

// Runs the command-line renderer on a short stereo tone with the noisy stages on, and checks what
// --instance does to the output. The parameterized test compares the written samples with the same
// input sent through renderThroughModule for the same number and path. The other test needs no
// reference: it compares whole output files of the renderer with each other.
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

struct InstanceCase {
    const char* name;
    int instance;
    bool doublePath;
};

// The case's name in test listings rather than its bytes.
using larkvane::test::operator<<;

class InstanceRender : public ::testing::TestWithParam<InstanceCase> {};

TEST_P(InstanceRender, IsTheModulesInstanceOfThatNumber) {
    const InstanceCase& c = GetParam();
    ScratchFolder folder;
    const Audio input = testTone(2, 44100, 0.3, kFloatWav);
    writeAudio(folder.file("in.wav"), input);
    // The noise's seeds are what the instance number sets.
    std::vector<std::string> args = noisyStagesArgs();
    args.insert(args.end(), {"--instance", std::to_string(c.instance), folder.file("in.wav"), "-o",
                             folder.file("out.wav")});
    const std::vector<std::string> path = pathArgs(c.doublePath);
    args.insert(args.end(), path.begin(), path.end());
    const RunResult run = runRender(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // The reference has to mirror the command line: the same number, the same path, and
    // setNoisyStages where the arguments had noisyStagesArgs.
    Reference how;
    how.instance = c.instance;
    how.doublePath = c.doublePath;
    how.configure = setNoisyStages;
    EXPECT_TRUE(
        sameSamples(readAudio(folder.file("out.wav")).samples, renderThroughModule(input, how)));
}

// The last argument turns each case's name into the test's suffix, as in /ThirdDouble, so names
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Numbers, InstanceRender,
                         ::testing::Values(InstanceCase{"First", 1, false},
                                           InstanceCase{"Second", 2, false},
                                           InstanceCase{"Fifth", 5, false},
                                           InstanceCase{"ThirdDouble", 3, true},
                                           InstanceCase{"Largest", 1000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Instance, EachNumberGivesItsOwnRenderAndOneIsTheDefault) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.3, kFloatWav));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda returns
    // the file's bytes.
    const auto render = [&folder](const std::vector<std::string>& extra, const std::string& out) {
        std::vector<std::string> args = noisyStagesArgs();
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {folder.file("in.wav"), "-o", folder.file(out)});
        EXPECT_EQ(runRender(args).status, 0);
        return fileBytes(folder.file(out));
    };
    const std::vector<uint8_t> plain = render({}, "plain.wav");
    EXPECT_EQ(render({"--instance", "1"}, "one.wav"), plain);
    const std::vector<uint8_t> second = render({"--instance", "2"}, "two.wav");
    const std::vector<uint8_t> third = render({"--instance", "3"}, "three.wav");
    EXPECT_NE(second, plain);
    EXPECT_NE(third, plain);
    // Without this check, a renderer that treated 2 and 3 alike would pass.
    EXPECT_NE(third, second);
}

} // namespace
} // namespace tooltest
