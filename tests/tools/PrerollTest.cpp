// --preroll FRAMES: the render of an instance that processed that much silence first, as a host
// that ran the plug-in before its bounce started gets it.

#include "ToolHarness.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sndfile.h>

namespace tooltest {
namespace {

constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

struct PrerollCase {
    const char* name;
    int64_t preroll;
    int block;
    int instance;
    bool doublePath;
};

using larkvane::test::operator<<;

// `input` behind `frames` of silence, rendered straight through, with those frames cut off.
std::vector<double> renderedAfterSilence(const Audio& input, int64_t frames, const Reference& how) {
    Audio padded = input;
    padded.samples.insert(padded.samples.begin(), static_cast<std::size_t>(frames * input.channels),
                          0.0);
    std::vector<double> out = renderThroughModule(padded, how);
    out.erase(out.begin(), out.begin() + 2 * frames);
    return out;
}

class PrerollRender : public ::testing::TestWithParam<PrerollCase> {};

TEST_P(PrerollRender, IsTheRenderAfterThatMuchSilence) {
    const PrerollCase& c = GetParam();
    ScratchFolder folder;
    const Audio input = testTone(2, 44100, 0.3, kFloatWav);
    writeAudio(folder.file("in.wav"), input);
    // The noise moves on every frame, so the pre-roll shows in every sample.
    std::vector<std::string> args = noisyStagesArgs();
    args.insert(args.end(), {"--preroll", std::to_string(c.preroll), "--block",
                             std::to_string(c.block), "--instance", std::to_string(c.instance),
                             folder.file("in.wav"), "-o", folder.file("out.wav")});
    const std::vector<std::string> path = pathArgs(c.doublePath);
    args.insert(args.end(), path.begin(), path.end());
    const RunResult run = runRender(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const Audio out = readAudio(folder.file("out.wav"));
    EXPECT_EQ(out.frames(), input.frames());
    Reference how;
    how.instance = c.instance;
    how.doublePath = c.doublePath;
    how.configure = setNoisyStages;
    const std::vector<double> want = renderedAfterSilence(input, c.preroll, how);
    ASSERT_EQ(out.samples.size(), want.size());
    EXPECT_EQ(differingSamples(out.samples, want), 0);
    if (c.preroll > 0) {
        EXPECT_NE(out.samples, renderThroughModule(input, how)) << "the pre-roll changed nothing";
    }
}

// Ardour 7.3's export pre-roll at 44.1 kHz among them, in its 1024-frame cycles.
INSTANTIATE_TEST_SUITE_P(Frames, PrerollRender,
                         ::testing::Values(PrerollCase{"None", 0, 512, 1, false},
                                           PrerollCase{"OneFrame", 1, 512, 1, false},
                                           PrerollCase{"PartOfABlock", 300, 512, 1, false},
                                           PrerollCase{"ArdourExport", 93936, 1024, 1, false},
                                           PrerollCase{"SecondInstance", 4096, 64, 2, false},
                                           PrerollCase{"Double", 2000, 512, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tooltest
