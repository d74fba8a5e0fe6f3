// "-" as the input reads standard input and "-o -" writes standard output; progress, the summary
// and errors stay on standard error, so a pipe carries nothing but the audio.

#include "ToolHarness.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tooltest {
namespace {

// Captured output and the child's input are strings while file contents are byte vectors. Building
// from the iterator range keeps zero bytes, where a C string would stop at the first one.
std::string asText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> asBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The name doubles as the file extension and the test case suffix. The format is a libsndfile
// code, container and sample encoding combined with a bitwise or.
struct StreamFormat {
    const char* name;
    int format;
};

// The case's name in test listings rather than its bytes.
using larkvane::test::operator<<;

// Each format in and out through pipes: libsndfile alone writes neither WAV nor AIFF to a pipe
// and loses sync reading FLAC from one, so these are the cases that matter.
class ThroughPipes : public ::testing::TestWithParam<StreamFormat> {};

// Renders one input twice, first by file names and then with both ends piped, and expects the same
// decoded samples. The file render is the reference, so no expected audio is stored.
TEST_P(ThroughPipes, GiveTheSamplesAFileRenderGives) {
    const StreamFormat& c = GetParam();
    ScratchFolder folder;
    const std::string extension = c.name;
    writeAudio(folder.file("in." + extension), testTone(2, 44100, 0.5, c.format));
    const RunResult fromFile =
        runRender({folder.file("in." + extension), "-o", folder.file("file." + extension)});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;

    RunLimits piped;
    // The child works in the scratch folder, so a file it wrote under a relative name would show
    // up in the listing compared below.
    piped.workingFolder = folder.path();
    piped.standardInput = asText(fileBytes(folder.file("in." + extension)));
    // Taken once the input and the reference render exist, so that the piped run alone can change
    // the listing.
    const std::vector<std::string> names = folder.names();
    const RunResult run = runRender({"-", "-o", "-", "--list"}, piped);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder.names(), names) << "no file written, none left behind";
    // The list and the summary on standard error, beside the audio.
    EXPECT_NE(run.err.find("Compres"), std::string::npos) << run.err;
    // The 0.50 s follows from the half-second test tone.
    EXPECT_NE(run.err.find("standard input -> standard output: 0.50 s"), std::string::npos)
        << run.err;

    // readAudio takes a path, so the piped bytes are saved first. This has to come after the
    // listing check, because it adds a file to the folder.
    putFileBytes(folder.file("piped." + extension), asBytes(run.out));
    const Audio viaPipes = readAudio(folder.file("piped." + extension));
    const Audio viaFiles = readAudio(folder.file("file." + extension));
    EXPECT_EQ(viaPipes.format, viaFiles.format) << "the input's format, as for a file";
    EXPECT_EQ(viaPipes.sampleRate, 44100);
    // Exact equality of decoded samples, with no tolerance even for Vorbis. File bytes are not
    // compared, so headers may differ between the two ways.
    EXPECT_EQ(viaPipes.samples, viaFiles.samples);
}

// The last argument names the cases. GoogleTest accepts only letters, digits and underscores
// there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Formats, ThroughPipes,
                         ::testing::Values(StreamFormat{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                           StreamFormat{"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
                                           StreamFormat{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                           StreamFormat{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pipe named as the input (a FIFO, /dev/stdin, a shell's <(...)) is read as - is: a FLAC
// through one renders as the file does; so does a preset on standard input.
TEST(StandardInput, APipeByNameAndAPresetOnStandardInputRenderAsFilesDo) {
    ScratchFolder folder;
    writeAudio(folder.file("in.flac"), testTone(2, 44100, 0.2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);
    RunLimits shell;
    // The arguments now go to the shell instead of the renderer. It has to be bash, since <(...)
    // is not part of plain sh.
    shell.program = "/bin/bash";
    shell.workingFolder = folder.path();
    // The single quotes keep a renderer path with spaces in one piece, and the trailing space lets
    // arguments be appended directly.
    const std::string render = std::string("'") + LARKVANE_RENDER_PATH + "' -q ";
    const RunResult direct = runRender({"-c", render + "in.flac -o direct.wav"}, shell);
    ASSERT_EQ(direct.status, 0) << direct.err;
    const std::vector<uint8_t> expected = fileBytes(folder.file("direct.wav"));
    // In the FIFO line cat runs in the background, because opening a FIFO for writing blocks until
    // a reader opens it. In the foreground it would wait forever for a renderer that had not
    // started.
    for (const std::string& line :
         {std::string("cat in.flac | ") + render + "/dev/stdin -o out.wav",
          render + "<(cat in.flac) -o out.wav",
          "cat in.flac > fifo & " + render + "fifo -o out.wav; wait"}) {
        SCOPED_TRACE(line);
        // Otherwise the output of the previous line could pass for one that this line failed to
        // write.
        unlink(folder.file("out.wav").c_str());
        const RunResult run = runRender({"-c", line}, shell);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(fileBytes(folder.file("out.wav")), expected);
    }

    const std::string preset = std::string(LARKVANE_SOURCE_DIR) + "/presets/heavy-and-bright.fxp";
    const RunResult byFile =
        runRender({"-c", render + "--preset '" + preset + "' in.flac -o by-file.wav"}, shell);
    ASSERT_EQ(byFile.status, 0) << byFile.err;
    // Here standard input carries the preset, while the audio still comes from a named file.
    const RunResult piped = runRender(
        {"-c", "cat '" + preset + "' | " + render + "--preset - in.flac -o piped.wav"}, shell);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(fileBytes(folder.file("piped.wav")), fileBytes(folder.file("by-file.wav")));
    // One stream cannot supply both, so two dashes are refused with status 2.
    expectRefusal(runRender({"--preset", "-", "-", "-o", folder.file("x.wav")}), 2,
                  "the preset and the audio cannot both come from standard input");
}

// An Ogg file cut short tells no length: it renders what it holds.
TEST(StandardInput, AnOggCutShortRendersWhatItHolds) {
    ScratchFolder folder;
    writeAudio(folder.file("whole.ogg"), testTone(2, 44100, 4.0, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    std::vector<uint8_t> bytes = fileBytes(folder.file("whole.ogg"));
    // Multiplying before dividing keeps the cut at three quarters, rounded down: 1001 bytes become
    // 750.
    bytes.resize(bytes.size() * 3 / 4);
    putFileBytes(folder.file("cut.ogg"), bytes);
    const RunResult run = runRender({folder.file("cut.ogg"), "-o", folder.file("out.wav")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The largest signed 64-bit value must not be reported as if it were a length.
    EXPECT_EQ(run.err.find("9223372036854775807"), std::string::npos) << run.err;
    const Audio out = readAudio(folder.file("out.wav"));
    // The frame count depends on where the cut falls in the stream, so it is only bounded: above
    // zero and below the 176400 frames of the whole tone.
    EXPECT_GT(out.frames(), 0);
    EXPECT_LT(out.frames(), 4 * 44100);
}

TEST(StandardOutput, FormatSaysWhatToWriteAndAFileInputWorksToo) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(1, 48000, 0.25, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // A dash has no extension to take a format from, and the input is WAV, so FLAC output shows
    // that the option decided.
    const RunResult run = runRender({folder.file("in.wav"), "-o", "-", "--format", "flac"});
    ASSERT_EQ(run.status, 0) << run.err;
    putFileBytes(folder.file("out.flac"), asBytes(run.out));
    const Audio out = readAudio(folder.file("out.flac"));
    EXPECT_EQ(out.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    // The input is mono, yet the output is stereo. A quarter of a second at 48000 Hz gives the
    // 12000 frames below.
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.frames(), 12000);
    EXPECT_NE(run.err.find(folder.file("in.wav") + " -> standard output"), std::string::npos)
        << run.err;
}

// Without an input the demo renders only when standard input carries nothing: a pipe or a
// file there was meant to be read, and rendering the demo instead would be a wrong answer.
TEST(StandardInput, OnlyADashReadsItAndAPipeIsNeverTakenForTheDemo) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    RunLimits piped;
    piped.workingFolder = folder.path();
    piped.standardInput = asText(fileBytes(folder.file("in.wav")));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-q"}, {"-q", "-o", "out.wav"}}) {
        expectRefusal(runRender(args, piped), 2, "give - to render it");
    }
    // Neither refused run may leave a file, be it the demo or the named out.wav.
    EXPECT_TRUE(folder.names() == std::vector<std::string>{"in.wav"});

    // A file on standard input, as `< in.wav` gives it.
    RunLimits redirected;
    redirected.workingFolder = folder.path();
    // The shell's redirection makes standard input a regular file, whereas RunLimits can only
    // supply a pipe or /dev/null.
    redirected.program = "/bin/sh";
    const RunResult fromFile =
        runRender({"-c", std::string(LARKVANE_RENDER_PATH) + " -q < in.wav"}, redirected);
    expectRefusal(fromFile, 2, "or --demo for the built-in demo");

    // Asking for the demo explicitly works even though the pipe still carries audio.
    const RunResult demo = runRender({"-q", "--demo"}, piped);
    ASSERT_EQ(demo.status, 0) << demo.err;
    // The rate tells the two apart: the piped tone is at 44100 Hz.
    EXPECT_EQ(readAudio(folder.file("larkvane-demo.wav")).sampleRate, 48000) << "the demo";
    // Removed so that the next check sees a file written by its own run.
    unlink(folder.file("larkvane-demo.wav").c_str());

    RunLimits nothing; // standard input is /dev/null
    nothing.workingFolder = folder.path();
    ASSERT_EQ(runRender({"-q"}, nothing).status, 0);
    EXPECT_EQ(readAudio(folder.file("larkvane-demo.wav")).sampleRate, 48000) << "the demo";

    expectRefusal(runRender({"--demo", "in.wav"}, nothing), 2, "--demo renders the built-in demo");

    // The same pipe that was refused above is read once a dash asks for it: 0.1 s at 44100 Hz is
    // 4410 frames.
    const RunResult toFile = runRender({"-", "-o", "out.aiff", "-q"}, piped);
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(readAudio(folder.file("out.aiff")).frames(), 4410);
}

// An absent standardInput gives the child /dev/null, while an empty string gives it a pipe that
// carries nothing. The message leaves out the program's prefix and the newline, which the test
// adds.
struct BadStream {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> standardInput;
    int status;
    std::string message;
};

class StreamRefuses : public ::testing::TestWithParam<BadStream> {};

TEST_P(StreamRefuses, WithOneLineAndNothingOnStandardOutput) {
    const BadStream& c = GetParam();
    ScratchFolder folder;
    RunLimits limits;
    limits.workingFolder = folder.path();
    limits.standardInput = c.standardInput;
    const RunResult run = runRender(c.args, limits);
    EXPECT_EQ(run.status, c.status) << run.err;
    // Compared whole rather than searched, so an extra line of progress or a second error would
    // fail the case.
    EXPECT_EQ(run.err, "larkvane-render: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
    // The folder starts empty, so this also catches an output created before the input was found
    // unreadable, as could happen with out.wav in NotAudio.
    EXPECT_TRUE(folder.names().empty());
}

// Status 2 goes with command lines that are refused and 1 with input that cannot be read.
// UnknownFormatForStandardOutput also has empty input, so its status 2 shows that the bad option
// is reported ahead of the unreadable stream.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamRefuses,
    ::testing::Values(
        BadStream{"InputWithoutOutput",
                  {"-"},
                  std::string("RIFF"),
                  2,
                  "reading standard input: name the output with -o (-o - for standard output)"},
        BadStream{"EmptyInput",
                  {"-", "-o", "-"},
                  std::string(),
                  1,
                  "cannot read standard input: not an audio file libsndfile can read (Format "
                  "not recognised)"},
        BadStream{"NotAudio",
                  {"-", "-o", "out.wav"},
                  std::string("hello, this is text\n"),
                  1,
                  "cannot read standard input: not an audio file libsndfile can read (Format "
                  "not recognised)"},
        BadStream{"MissingInputFileWritesNothing",
                  {"none.wav", "-o", "-"},
                  std::nullopt,
                  1,
                  "cannot read 'none.wav': No such file or directory"},
        BadStream{"UnknownFormatForStandardOutput",
                  {"-", "-o", "-", "--format", "mp3"},
                  std::string(),
                  2,
                  "--format 'mp3' is not one of wav, aiff, flac, ogg"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tooltest
