// Several inputs in one run: each file renders as it would alone, whatever else ran, in what
// order or how many at once; a failed file stops no other.

#include "ToolHarness.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tooltest {
namespace {

// Settings where compressor stages run, so any difference in the random seeds shows.
const std::vector<std::string> kStages = {"--set", "compres=0.7,hspeakr=0.5"};

// Sixteen inputs that differ in length, channels, rate and format.
std::vector<std::string> makeInputs(const ScratchFolder& folder, int count) {
    // Tests add files of their own under in/ later, such as in/broken.wav, so this folder has to
    // exist by the time makeInputs returns.
    mkdir(folder.file("in").c_str(), 0755);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // Every fourth input is FLAC: 3, 7, 11 and 15 of sixteen. Of the WAV files, the even
        // numbers hold float samples and 1, 5, 9 and 13 hold 16-bit ones.
        const bool flac = i % 4 == 3;
        const std::string name =
            folder.file("in/take" + std::to_string(i) + (flac ? ".flac" : ".wav"));
        const int format = flac ? SF_FORMAT_FLAC | SF_FORMAT_PCM_24
                                : (i % 2 == 0 ? SF_FORMAT_WAV | SF_FORMAT_FLOAT
                                              : SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        // Channels repeat every 3 files, rates every 5 and formats every 4, so the combinations do
        // not line up. Take 0 is mono, 48000 Hz, float WAV; take 15 is mono, 48000 Hz, FLAC. The
        // length argument grows from 0.05 to 0.35, so no two inputs are equally long.
        writeAudio(name, testTone(i % 3 == 0 ? 1 : 2, i % 5 == 0 ? 48000 : 44100, 0.05 + 0.02 * i,
                                  format));
        names.push_back(name);
    }
    return names;
}

std::string fileName(const std::string& path) {
    // A path without a slash comes back whole: find_last_of gives npos, and npos + 1 wraps to 0.
    return path.substr(path.find_last_of('/') + 1);
}

// Each input rendered alone, into `into`.
void renderAlone(const std::vector<std::string>& inputs, const std::vector<std::string>& extra,
                 const std::string& into) {
    mkdir(into.c_str(), 0755);
    for (const std::string& input : inputs) {
        // A fresh copy for each input, or the arguments of earlier files would pile up and turn
        // the single render into a batch.
        std::vector<std::string> args = extra;
        // The output keeps the input's name and extension, which is how expectSameFiles pairs it
        // with the batch's file.
        args.insert(args.end(), {input, "-o", into + "/" + fileName(input)});
        const RunResult run = runRender(args);
        // A failed ASSERT leaves only this helper, not the test that called it; the caller carries
        // on with whatever references were written.
        ASSERT_EQ(run.status, 0) << run.err;
    }
}

void expectSameFiles(const std::vector<std::string>& inputs, const std::string& alone,
                     const std::string& together) {
    for (const std::string& input : inputs) {
        const std::vector<uint8_t> expected = fileBytes(alone + "/" + fileName(input));
        // Without this, two empty results would compare equal and pass.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(fileBytes(together + "/" + fileName(input)), expected) << fileName(input);
    }
}

// The job options are kept apart from the settings so that the reference renders never get them;
// only the batch run does.
struct BatchCase {
    const char* name;
    std::vector<std::string> settings; // for the single renders and the run alike
    std::vector<std::string> jobs;     // for the run
    bool reversed;                     // the inputs in the other order
};

// The case's name in test listings rather than its bytes.
using larkvane::test::operator<<;

class Batch : public ::testing::TestWithParam<BatchCase> {};

// Renders the inputs one by one into a reference folder, then all of them in a single run with the
// same settings, and compares the files byte by byte.
TEST_P(Batch, EveryFileIsBitForBitItsRenderAlone) {
    const BatchCase& c = GetParam();
    ScratchFolder folder;
    // The summary expected at the end spells out this 16, so the two change together.
    const std::vector<std::string> inputs = makeInputs(folder, 16);
    std::vector<std::string> settings = kStages;
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    renderAlone(inputs, settings, folder.file("alone"));

    // The outputs get a folder of their own, because the count of its names below must not include
    // the inputs or the references.
    ScratchFolder together;
    std::vector<std::string> args = settings;
    args.insert(args.end(), c.jobs.begin(), c.jobs.end());
    // Only the order on the command line changes. The checks go by file name and keep using
    // inputs.
    std::vector<std::string> order = inputs;
    if (c.reversed) {
        std::reverse(order.begin(), order.end());
    }
    args.insert(args.end(), order.begin(), order.end());
    args.insert(args.end(), {"-o", together.path() + "/"});
    const RunResult run = runRender(args);
    ASSERT_EQ(run.status, 0) << run.err;
    expectSameFiles(inputs, folder.file("alone"), together.path());
    // Only the outputs: no temporary file left behind.
    EXPECT_EQ(together.names().size(), inputs.size());
    // A summary per file, then the count.
    for (const std::string& input : inputs) {
        // Searching the whole text, not line by line in sequence, lets files finish in any order
        // when several run at once.
        EXPECT_NE(run.err.find(input + " -> " + together.path() + "/" + fileName(input) + ": "),
                  std::string::npos)
            << run.err;
    }
    EXPECT_NE(run.err.find("16 files rendered\n"), std::string::npos) << run.err;
    // Summaries belong on standard error; standard output stays empty when the results go to
    // files.
    EXPECT_EQ(run.out, "");
}

// OneAtATime passes no job option at all, so it covers the default. With --instance 3 the
// references use that instance too, so each file of the batch must match a third instance whatever
// its place in the run. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Runs, Batch,
    ::testing::Values(BatchCase{"FourAtOnce", {}, {"-j", "4"}, false},
                      BatchCase{"OneAtATime", {}, {}, false},
                      BatchCase{"SixteenAtOnceReversed", {}, {"-j", "16"}, true},
                      BatchCase{"ThirdInstanceThreeAtOnce", {"--instance", "3"}, {"-j", "3"}, true},
                      BatchCase{"DoublePathFiveAtOnce", {"--double"}, {"--jobs", "5"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchFailures, AFailedFileStopsNoOtherAndTheStatusIsOne) {
    ScratchFolder folder;
    const std::vector<std::string> inputs = makeInputs(folder, 3);
    renderAlone(inputs, kStages, folder.file("alone"));
    // The file starts like a WAV file but ends after seven bytes, so it exists and still cannot be
    // read, unlike missing.wav.
    putFileBytes(folder.file("in/broken.wav"), {'R', 'I', 'F', 'F', 1, 2, 3});
    ScratchFolder out;
    std::vector<std::string> args = kStages;
    // The failing files sit between good ones, so after each failure there is still a file left
    // that must render.
    args.insert(args.end(), {"-j", "2", inputs[0], folder.file("in/missing.wav"), inputs[1],
                             folder.file("in/broken.wav"), inputs[2], "-o", out.path()});
    const RunResult run = runRender(args);
    EXPECT_EQ(run.status, 1);
    expectSameFiles(inputs, folder.file("alone"), out.path());
    std::vector<std::string> rendered;
    rendered.reserve(inputs.size());
    for (const std::string& input : inputs) {
        rendered.push_back(fileName(input));
    }
    // The listing is compared as a whole, so the expected names need a fixed order. Beyond ten
    // inputs the order made and the sorted order differ: take10 sorts before take2.
    std::sort(rendered.begin(), rendered.end());
    EXPECT_EQ(out.names(), rendered) << "nothing for the failed files, no temporary file";
    for (const char* failed : {"in/missing.wav", "in/broken.wav"}) {
        const std::string line = "larkvane-render: " + folder.file(failed) + ": ";
        const auto at = run.err.find(line);
        ASSERT_NE(at, std::string::npos) << run.err;
        // The search starts after the prefix, which already holds the path once, so only a second
        // mention in the cause itself can match.
        EXPECT_NE(run.err.find(folder.file(failed), at + line.size()), std::string::npos)
            << "the cause names the file too: " << run.err;
    }
    EXPECT_NE(run.err.find("larkvane-render: 2 of 5 files failed, 3 rendered\n"), std::string::npos)
        << run.err;
}

// OTHER is also replaced, by a file in another folder that has the same name as IN1.
struct BadBatch {
    const char* name;
    std::vector<std::string> args; // IN1 and IN2 stand for two inputs, OUT for the scratch folder
    int status;
    std::string message;
};

class BatchRejects : public ::testing::TestWithParam<BadBatch> {};

TEST_P(BatchRejects, BeforeWritingAnything) {
    const BadBatch& c = GetParam();
    ScratchFolder folder;
    const std::vector<std::string> inputs = makeInputs(folder, 2);
    mkdir(folder.file("a").c_str(), 0755);
    // Named take0.wav like the first input, so with one output folder both would need the same
    // output file.
    writeAudio(folder.file("a/take0.wav"),
               testTone(2, 44100, 0.05, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        // OUT is matched as a prefix and the rest is kept: OUT/mix.wav becomes the scratch path
        // followed by /mix.wav. Arguments such as -j or a lone - pass through unchanged.
        args.push_back(a == "IN1"               ? inputs[0]
                       : a == "IN2"             ? inputs[1]
                       : a == "OTHER"           ? folder.file("a/take0.wav")
                       : a.rfind("OUT", 0) == 0 ? folder.path() + a.substr(3)
                                                : a);
    }
    // Taken after the setup, so any difference afterwards comes from the run.
    const std::vector<std::string> before = folder.names();
    const RunResult run = runRender(args);
    expectRefusal(run, c.status, c.message);
    EXPECT_EQ(folder.names(), before);
}

// Mistakes in the command line end with status 2; a folder that cannot be written into ends with
// 1. In OneOutputIsAnotherInput no -o is given, so the first input's output would go beside it as
// take0-larkvane.wav, the very path given as second input. That file is never created, so the
// clash has to be found from the names.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, BatchRejects,
    ::testing::Values(
        BadBatch{"JobsZero", {"-j", "0", "IN1", "IN2"}, 2, "--jobs: Value 0 not in range 1 to 256"},
        BadBatch{"JobsNegative", {"-j", "-2", "IN1", "IN2"}, 2, "--jobs"},
        BadBatch{"JobsHuge", {"-j", "100000", "IN1", "IN2"}, 2, "not in range 1 to 256"},
        BadBatch{"JobsNotANumber", {"-j", "many", "IN1", "IN2"}, 2, "--jobs"},
        BadBatch{"JobsFraction", {"--jobs", "1.5", "IN1", "IN2"}, 2, "--jobs"},
        BadBatch{"OutputAFile",
                 {"IN1", "IN2", "-o", "OUT/mix.wav"},
                 2,
                 "with several inputs, -o names a folder, and '"},
        BadBatch{"OutputStandardOutput", {"IN1", "IN2", "-o", "-"}, 2, "-o names a folder"},
        BadBatch{"StandardInputAmongOthers",
                 {"IN1", "-", "-o", "OUT/"},
                 2,
                 "standard input (-) is read alone"},
        BadBatch{
            "TwoIntoOneOutput", {"IN1", "OTHER", "-o", "OUT/"}, 2, "would both be written to '"},
        BadBatch{"OneOutputIsAnotherInput",
                 {"IN1", "OUT/in/take0-larkvane.wav"},
                 2,
                 "is an input of this run"},
        BadBatch{"SameInputTwice", {"IN1", "IN1", "-o", "OUT/"}, 2, "would both be written"},
        BadBatch{"UnknownFormat", {"--format", "mp3", "IN1", "IN2", "-o", "OUT/"}, 2, "mp3"},
        BadBatch{"NoSuchFolder", {"IN1", "IN2", "-o", "OUT/none/"}, 1, "cannot write into '"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tooltest
