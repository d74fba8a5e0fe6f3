// The tool's output against the module driven directly, and the files it writes.

#include "ToolHarness.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ostream>
#include <pty.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tooltest {
namespace {

// Float samples hold the test tone without rounding to integer steps, so a test can use the tone
// in memory as what the tool reads.
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

struct Setting {
    std::string name;
    float value;
};

// The returned function holds its own copy of the settings, because it runs later, inside
// renderThroughModule, when the caller's vector may be gone. Parameters are looked up by name at
// that point, since that takes a live plug-in.
std::function<void(larkvane::host::PluginHost&)> applying(const std::vector<Setting>& settings) {
    return [settings](larkvane::host::PluginHost& plugin) {
        for (const Setting& s : settings) {
            plugin.setParameter(plugin.findParameter(s.name), s.value);
        }
    };
}

// Pairs the two lists by index, so `spelled` needs at least as many entries as `settings`. Each
// one gets its own --set, unlike the single comma-separated list in the preset tests.
std::vector<std::string> setArgs(const std::vector<Setting>& settings,
                                 const std::vector<std::string>& spelled) {
    std::vector<std::string> args;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        args.push_back("--set");
        args.push_back(spelled[i]);
    }
    return args;
}

struct ExactCase {
    const char* name;
    int channels;
    bool doublePath;
    int block;
    double tailSeconds;
    std::vector<Setting> settings;
    std::vector<std::string> spelled; // as the user types them
};

// The case's name in test listings rather than its bytes.
using larkvane::test::operator<<;

class ExactRender : public ::testing::TestWithParam<ExactCase> {};

// Sends one tone through the tool as a file and through the module in this process, with the same
// block size, tail, precision and settings, then compares the two results. No tolerance is
// allowed, so any extra gain, rounding or change in block order that alters a sample shows up.
TEST_P(ExactRender, EqualsTheModuleSampleForSample) {
    const ExactCase& c = GetParam();
    ScratchFolder folder;
    const Audio input = testTone(c.channels, 44100, 0.4, kFloatWav);
    writeAudio(folder.file("in.wav"), input);

    std::vector<std::string> args = setArgs(c.settings, c.spelled);
    args.insert(args.end(),
                {"--block", std::to_string(c.block), "--tail", std::to_string(c.tailSeconds),
                 folder.file("in.wav"), "-o", folder.file("out.wav")});
    const std::vector<std::string> path = pathArgs(c.doublePath);
    args.insert(args.end(), path.begin(), path.end());
    const RunResult run = runRender(args);
    ASSERT_EQ(run.status, 0) << run.err;

    Reference how;
    how.doublePath = c.doublePath;
    how.blockFrames = c.block;
    // Rounded rather than truncated, because a product such as 0.05 * 44100 may land just below
    // the whole number 2205 and would then lose a frame.
    how.tailFrames = std::llround(c.tailSeconds * 44100);
    how.configure = applying(c.settings);
    const std::vector<double> expected = renderThroughModule(input, how);
    const Audio output = readAudio(folder.file("out.wav"));
    // Two channels also in the mono cases: the plug-in's output is stereo whatever goes in.
    EXPECT_EQ(output.channels, 2);
    EXPECT_EQ(output.sampleRate, 44100);
    // A float input rendered in double precision is written as a 64-bit float file; 32-bit samples
    // would round the result and break the exact comparison.
    EXPECT_EQ(output.format, c.doublePath ? (SF_FORMAT_WAV | SF_FORMAT_DOUBLE) : kFloatWav);
    // Fatal, since comparing sample by sample makes sense only for equal lengths.
    ASSERT_EQ(output.samples.size(), expected.size());
    EXPECT_EQ(differingSamples(output.samples, expected), 0);
}

// Covers float and double processing with both mono and stereo input. 0.4 s at 44100 Hz is 17640
// frames, which none of the block sizes 512, 333, 64 and 4096 divides, so the last block is a
// short one. The spellings vary in case and number style on purpose. GoogleTest builds test names
// from the lambda's result, so case names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExactRender,
    ::testing::Values(
        ExactCase{"StereoFloat", 2, false, 512, 0.0, {}, {}},
        ExactCase{"MonoFloatSettingsTail",
                  1,
                  false,
                  333,
                  0.05,
                  {{"Compres", 0.9f}, {"Output", 0.5f}},
                  {"compres=0.9", "OUTPUT=0.5"}},
        ExactCase{"StereoDouble", 2, true, 64, 0.0, {{"Presnce", 0.1f}}, {"PRESNCE=.1"}},
        ExactCase{"MonoDoubleTail", 1, true, 4096, 0.02, {{"HSpeakr", 0.25f}}, {"hspeakr=2.5e-1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One conversion: the format of the input, the options given, and the name, format and accuracy
// expected of the output.
struct FormatCase {
    const char* name;
    int inputFormat;
    std::vector<std::string> args;
    std::string outputName; // where the output is expected, in the input's folder
    int outputFormat;
    double tolerance; // largest difference from the float render, clipped to full scale
};

class OutputFormat : public ::testing::TestWithParam<FormatCase> {};

// Runs the tool without -o, so both the name and the format of the output follow from the input
// and the options. The samples are then measured against a float render of the module.
TEST_P(OutputFormat, KeepsRateAndFollowsTheRequest) {
    const FormatCase& c = GetParam();
    ScratchFolder folder;
    // Mono at 22050 Hz, so that a fixed output rate such as 44100 or 48000 would be noticed.
    const Audio input = testTone(1, 22050, 0.3, c.inputFormat);
    // The mask strips the sample type and leaves the container, which decides the extension. The
    // space in the name checks that paths come through whole.
    const std::string inputName =
        (c.inputFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF ? "take 1.aif" : "take 1.wav";
    writeAudio(folder.file(inputName), input);
    std::vector<std::string> args = c.args;
    args.push_back(folder.file(inputName));
    const RunResult run = runRender(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // Exactly two files: the input is still there and no temporary file is left behind. The output
    // comes first because '-' sorts before '.'.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{c.outputName, inputName}));

    const Audio output = readAudio(folder.file(c.outputName));
    EXPECT_EQ(output.format, c.outputFormat);
    EXPECT_EQ(output.sampleRate, 22050);
    EXPECT_EQ(output.channels, 2);
    // What the tool reads, which for integer files is the test tone as the format holds it.
    const std::vector<double> expected =
        renderThroughModule(readAudio(folder.file(inputName)), Reference{});
    // Equal lengths are needed before the loop below indexes both vectors; this also holds the
    // lossy format to the exact number of samples.
    ASSERT_EQ(output.samples.size(), expected.size());
    double largest = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Integer files clip at full scale rather than wrap around.
        const double clipped = std::clamp(expected[i], -1.0, 1.0);
        // Just the reference is clamped. A sample that wrapped around in the output would lie
        // almost 2.0 away from it and fail by far.
        largest = std::max(largest, std::fabs(output.samples[i] - clipped));
    }
    EXPECT_LE(largest, c.tolerance);
}

// One step of a 16-bit sample, 2 to the power of -15. A whole step is allowed rather than half of
// one because positive full scale does not fit: 1.0 is stored as 32767/32768, exactly one step
// lower.
constexpr double kLsb16 = 1.0 / 32768.0;
// The same for 24 bits: 2 to the power of -23.
constexpr double kLsb24 = 1.0 / 8388608.0;

// Without options the container, its extension and the sample format carry over, so an .aif input
// stays .aif, while asking for aiff gives .aiff. FLAC has no float samples, so a float input
// becomes 24-bit there. Vorbis is lossy, hence the much wider tolerance of 0.2.
INSTANTIATE_TEST_SUITE_P(Formats, OutputFormat,
                         ::testing::Values(FormatCase{"Pcm16KeepsFormat",
                                                      SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                      {},
                                                      "take 1-larkvane.wav",
                                                      SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                      kLsb16},
                                           FormatCase{"AiffKeepsExtension",
                                                      SF_FORMAT_AIFF | SF_FORMAT_PCM_24,
                                                      {},
                                                      "take 1-larkvane.aif",
                                                      SF_FORMAT_AIFF | SF_FORMAT_PCM_24,
                                                      kLsb24},
                                           FormatCase{"Flac24",
                                                      SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                                      {"--format", "FLAC", "--bits", "24"},
                                                      "take 1-larkvane.flac",
                                                      SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
                                                      kLsb24},
                                           FormatCase{"FloatToFlacPicks24",
                                                      SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                                      {"--format", "flac"},
                                                      "take 1-larkvane.flac",
                                                      SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
                                                      kLsb24},
                                           FormatCase{"Wav16FromFloat",
                                                      SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                                      {"--bits", "16"},
                                                      "take 1-larkvane.wav",
                                                      SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                      kLsb16},
                                           FormatCase{"AiffFromWav",
                                                      SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                      {"-f", "aiff"},
                                                      "take 1-larkvane.aiff",
                                                      SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
                                                      kLsb16},
                                           FormatCase{"OggVorbis",
                                                      SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                      {"--format", "ogg"},
                                                      "take 1-larkvane.ogg",
                                                      SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                                                      0.2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputName, TheOutputNameChoosesTheFormat) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 48000, 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const RunResult run = runRender({folder.file("in.wav"), "-o", folder.file("out.flac")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The container comes from the .flac name, while the 16-bit samples still come from the input.
    EXPECT_EQ(readAudio(folder.file("out.flac")).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

TEST(OutputName, AnInputWithoutExtensionGetsTheFormatsOne) {
    ScratchFolder folder;
    // The dot in the folder's name is the point: a search for the last dot in the whole path would
    // take ".2024/riff" for the extension and put the suffix into the folder's name.
    mkdir(folder.file("takes.2024").c_str(), 0755);
    writeAudio(folder.file("takes.2024/riff"),
               testTone(1, 44100, 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const RunResult run = runRender({folder.file("takes.2024/riff")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readAudio(folder.file("takes.2024/riff-larkvane.wav")).format,
              SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

// Inputs in containers the tool reads but does not write become WAV, named so, each under a name
// of its own (the input's extension kept), also in a folder; an MP3 gets 24-bit samples.
TEST(OutputName, AContainerWeDoNotWriteBecomesWavNamedAfterItsInput) {
    // `written` shows which sample format survives: 16-bit, 24-bit and float inputs keep theirs in
    // the WAV, and just the MP3, which has none to keep, gets 24-bit.
    struct Case {
        const char* input;
        int format;
        const char* beside;   // without -o
        const char* inFolder; // with -o out/
        int written;
    };
    const Case cases[] = {
        {"g.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, "g-larkvane.caf.wav", "g.caf.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"g.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24, "g-larkvane.w64.wav", "g.w64.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"g.au", SF_FORMAT_AU | SF_FORMAT_FLOAT, "g-larkvane.au.wav", "g.au.wav",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"g.voc", SF_FORMAT_VOC | SF_FORMAT_PCM_16, "g-larkvane.voc.wav", "g.voc.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"g.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "g-larkvane.mp3.wav", "g.mp3.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_24},
    };
    ScratchFolder folder;
    mkdir(folder.file("out").c_str(), 0755);
    // Collects the inputs while the loop renders them one at a time, so that the same five files
    // can then go through a single run. The trailing slash marks the output as a folder.
    std::vector<std::string> all = {"-q", "-o", folder.file("out/")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        writeAudio(folder.file(c.input), testTone(2, 48000, 0.1, c.format));
        const RunResult run = runRender({"-q", folder.file(c.input)});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readAudio(folder.file(c.beside)).format, c.written);
        all.push_back(folder.file(c.input));
    }
    // The five inputs share the stem "g", so if the old extension were dropped, they would all
    // want out/g.wav.
    const RunResult batch = runRender(all);
    ASSERT_EQ(batch.status, 0) << batch.err;
    for (const Case& c : cases) {
        EXPECT_EQ(readAudio(folder.file(std::string("out/") + c.inFolder)).format, c.written)
            << c.input;
    }
    // Named by -o, an MP3 input gets a sample format the output holds, not the library's words.
    const RunResult named = runRender({"-q", folder.file("g.mp3"), "-o", folder.file("x.wav")});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(readAudio(folder.file("x.wav")).format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
}

// One header rule: an EXTENSIBLE WAV input renders to the same bytes beside itself, named with
// -o, and into a folder (a plain WAV file, as every WAV the tool writes).
TEST(OutputName, AWavRendersToTheSameBytesHoweverTheOutputIsNamed) {
    ScratchFolder folder;
    mkdir(folder.file("out").c_str(), 0755);
    writeAudio(folder.file("take.wav"),
               testTone(2, 48000, 0.05, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24));
    // The first element spells out its type because the compiler cannot deduce one from nested
    // braces alone; the other two then follow it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-q", folder.file("take.wav")},
          {"-q", folder.file("take.wav"), "-o", folder.file("named.wav")},
          {"-q", folder.file("take.wav"), "-o", folder.file("out/")}}) {
        const RunResult run = runRender(args);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const std::vector<uint8_t> beside = fileBytes(folder.file("take-larkvane.wav"));
    // Read back as plain WAV although the input was WAVEX, so the header type is not carried over.
    // The byte comparisons below extend this to the other two outputs.
    EXPECT_EQ(readAudio(folder.file("take-larkvane.wav")).format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(fileBytes(folder.file("named.wav")), beside);
    EXPECT_EQ(fileBytes(folder.file("out/take.wav")), beside);
}

// A rate the chosen container cannot hold is a wrong command line, said in our words, before
// anything is written; the highest each holds still renders.
TEST(OutputName, ARateTheContainerCannotHoldIsRefused) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 48000, 0.02, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    struct Case {
        const char* output;
        const char* rate;
        const char* refusal; // none: it renders
    };
    // 655350 Hz is the highest rate that renders to FLAC here and 655360 is the next multiple of
    // ten, so the two cases sit on either side of the limit.
    const Case cases[] = {
        {"high.flac", "655360", "FLAC cannot hold 16-bit samples at 655360 Hz"},
        {"top.flac", "655350", nullptr},
        {"high.ogg", "384000", "Ogg cannot hold Vorbis samples at 384000 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const RunResult run =
            runRender({"-q", folder.file("in.wav"), "-o", folder.file(c.output), "--rate", c.rate});
        if (c.refusal == nullptr) {
            EXPECT_EQ(run.status, 0) << run.err;
            continue;
        }
        // Status 2, a wrong command line, although the rate is judged against the container that
        // the output's name selects.
        expectRefusal(run, 2, c.refusal);
        EXPECT_NE(run.err.find("choose another --rate"), std::string::npos) << run.err;
    }
    // Neither refused output exists, not even as an empty file, which shows that the check comes
    // before the output is created.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.wav", "top.flac"}));
}

TEST(Demo, RendersBesideTheUserWithNoArguments) {
    ScratchFolder folder;
    RunLimits inFolder;
    inFolder.workingFolder = folder.path();
    // An empty argument list is the whole request. The working folder decides where the demo
    // lands, so the run must start in the scratch folder.
    const RunResult run = runRender({}, inFolder);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"larkvane-demo.wav"});
    // Not a terminal: no progress bar, and nothing but the summary on standard error.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("larkvane-demo.wav"), std::string::npos) << run.err;
    // One line break means one line: the summary and nothing else.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;

    const Audio demo = readAudio(folder.file("larkvane-demo.wav"));
    EXPECT_EQ(demo.sampleRate, 48000);
    EXPECT_EQ(demo.channels, 2);
    // Between 3 and 20 seconds at 48000 Hz, that is 144000 to 960000 frames. The range is loose so
    // that the demo's music can change without touching the test.
    EXPECT_GT(demo.frames(), 3 * 48000);
    EXPECT_LT(demo.frames(), 20 * 48000);
    double peak = 0.0;
    for (double s : demo.samples) {
        peak = std::max(peak, std::fabs(s));
    }
    // The lower bound catches a demo that renders as silence, which the checks on rate, channels
    // and length would let through.
    EXPECT_GT(peak, 0.1);
    EXPECT_LT(peak, 1.0) << "the demo should not clip";
}

TEST(Feedback, SummaryNamesFilesDurationPeakAndSpeed) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 48000, 0.5, kFloatWav));
    const RunResult run = runRender({folder.file("in.wav"), "--tail", "0.25"});
    ASSERT_EQ(run.status, 0) << run.err;
    // On standard error, so that standard output can carry the audio.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(folder.file("in.wav") + " -> " + folder.file("in-larkvane.wav")),
              std::string::npos)
        << run.err;
    // 0.5 s of input and 0.25 s of tail: the duration is that of the output, not of the input.
    EXPECT_NE(run.err.find("0.75 s"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("dBFS"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("x real time"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);

    const RunResult quiet =
        runRender({"--quiet", folder.file("in.wav"), "-o", folder.file("quiet.wav")});
    EXPECT_EQ(quiet.status, 0);
    // Joined so that one check covers both streams; the status above is then the one sign of
    // success.
    EXPECT_EQ(quiet.out + quiet.err, "");
}

// The tool on a terminal, as a user starts it: what it writes there, standard error included.
std::string onTerminal(const std::vector<std::string>& args) {
    std::vector<std::string> words{LARKVANE_RENDER_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        // These pointers lead into the strings of `words`, so that vector must not change until
        // execv has run. data() gives the writable char* that execv's argument type asks for.
        argv.push_back(word.data());
    }
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    int terminal = -1;
    // Forks with a new pseudo-terminal: the child gets it as standard input, output and error, and
    // the parent reads through `terminal` what appears on it.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        execv(argv[0], argv.data());
        // Reached just when execv fails. _exit skips the exit handlers and buffered output
        // inherited from the test process, which would otherwise run or print twice. Status 127
        // then fails the check at the end.
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    // Reads until the child is done, before waiting for it. Waiting first could hang: a child that
    // fills the terminal's buffer blocks until somebody reads.
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            break; // EIO once the child has closed its side
        }
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    // Part of the helper, so it suits just those runs that should succeed. A child killed by a
    // signal fails as well, because WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    return shown;
}

// A bar on a terminal, cleared before the summary; none with --quiet, and none in a pipe.
TEST(Feedback, ProgressBarOnATerminalOnly) {
    ScratchFolder folder;
    // A full second of audio, longer than in the other tests here that write a stereo tone.
    writeAudio(folder.file("in.wav"), testTone(2, 48000, 1.0, kFloatWav));
    const std::string shown = onTerminal({folder.file("in.wav"), "-o", folder.file("a.wav")});
    EXPECT_NE(shown.find("100%"), std::string::npos) << shown;
    EXPECT_NE(shown.find('\r'), std::string::npos) << shown;
    // The time taken and an estimate of the time left, as sox and ffmpeg show them.
    EXPECT_NE(shown.find(" elapsed, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
    // Searched for rather than compared as a whole, since the bar's own text and control
    // characters share the same stream.
    EXPECT_NE(shown.find(folder.file("in.wav") + " -> " + folder.file("a.wav")), std::string::npos)
        << shown;
    // Completely empty, so --quiet drops the summary along with the bar even on a terminal.
    EXPECT_EQ(onTerminal({"--quiet", folder.file("in.wav"), "-o", folder.file("b.wav")}), "");
    const RunResult piped = runRender({folder.file("in.wav"), "-o", folder.file("c.wav")});
    // The bar shows a percentage and the summary does not, so a '%' in the piped output would mean
    // that the bar was drawn.
    EXPECT_EQ(piped.err.find('%'), std::string::npos) << piped.err;
}

TEST(Feedback, HelpAndVersion) {
    const RunResult help = runRender({"--help"});
    EXPECT_EQ(help.status, 0);
    // Section titles and exit codes are checked along with the options. The codes include the line
    // break and indent before them, so that a stray digit elsewhere in the text cannot match.
    for (const char* option : {"--set",
                               "--preset",
                               "--save-preset",
                               "--list",
                               "--double",
                               "--tail",
                               "--block",
                               "--format",
                               "--bits",
                               "--plugin",
                               "--quiet",
                               "--demo",
                               "--dither",
                               "--no-clobber",
                               "--gain",
                               "--normalize",
                               "--list-programs",
                               "--preset-name",
                               "Examples",
                               "Exit status",
                               "\n  0        done",
                               "\n  1        a file or the disk failed",
                               "\n  2        the command line is wrong",
                               "\n  128+n    ended by signal n"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const RunResult version = runRender({"--version"});
    EXPECT_EQ(version.status, 0);
    // LARKVANE_VERSION must be a string literal: the compiler joins it to the text before it, so
    // program name and version are matched as one piece.
    EXPECT_NE(version.out.find("larkvane-render " LARKVANE_VERSION), std::string::npos)
        << version.out;
}

} // namespace
} // namespace tooltest
