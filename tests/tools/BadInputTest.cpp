// Whatever goes wrong with the files, the tool says which file and why, exits non-zero, leaves
// no partial output and never touches the input.

#include "ToolHarness.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dlfcn.h>
#include <ostream>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tooltest {
namespace {

// libsndfile takes the container and the sample encoding combined in one number.
constexpr int kPcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// What one case runs and expects. The cases fill it by position, so the order of the members
// matters; status comes last so that a case leaving it out expects 1.
struct BadRun {
    std::vector<std::string> args;
    std::string message; // must appear in the error, after the file name check
    // Looked for in the error exactly as the user typed it. Cases about a wrong option put the
    // option's text here instead of a file.
    std::string namedFile;
    // Applies to the tool's run alone, not to the files that prepare writes beforehand.
    RunLimits limits;
    int status = 1; // 2: the command line asks for what the tool cannot do
};

// The arguments hold paths inside a scratch folder that exists only while the test runs, so a case
// is a function that fills the folder and returns its run.
struct BadCase {
    // Becomes part of the Google Test name, so it must be unique and made of letters and digits.
    const char* name;
    std::function<BadRun(const ScratchFolder&)> prepare;
};

// The case's name in test listings rather than its bytes.
using larkvane::test::operator<<;

// A valid stereo file, so that the one thing a case gets wrong is the only reason for a refusal.
void writeGoodInput(const ScratchFolder& folder, const std::string& name) {
    writeAudio(folder.file(name), testTone(2, 44100, 0.5, kPcm16));
}

// Returns the first part of the file and leaves the file itself alone; the caller writes the
// result back. With keep at 0.5, 1001 bytes become 500, as the fraction is dropped. A keep above 1
// would pad with zeros instead of cutting.
std::vector<uint8_t> cutFile(const std::string& path, double keep) {
    std::vector<uint8_t> bytes = fileBytes(path);
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep));
    return bytes;
}

const BadCase kCases[] = {
    {"MissingInput",
     [](const ScratchFolder& f) {
         return BadRun{{f.file("none.wav")}, "No such file or directory", f.file("none.wav"), {}};
     }},
    {"InputIsAFolder",
     [](const ScratchFolder& f) {
         // The folder is made before the test lists the names, so it counts as present from the
         // start.
         mkdir(f.file("sub").c_str(), 0755);
         return BadRun{{f.file("sub")}, "it is a folder", f.file("sub"), {}};
     }},
    {"CorruptInput",
     [](const ScratchFolder& f) {
         std::vector<uint8_t> noise(5000);
         for (std::size_t i = 0; i < noise.size(); ++i) {
             // Scrambled but the same on every run: the product is shifted first and then cut to
             // its low 8 bits, so the bytes begin 0, 187, 119. No RIFF or other known header
             // stands at the front.
             noise[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
         }
         putFileBytes(f.file("noise.wav"), noise);
         return BadRun{{f.file("noise.wav")}, "not an audio file", f.file("noise.wav"), {}};
     }},
    {"CorruptHeader",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         std::vector<uint8_t> bytes = fileBytes(f.file("in.wav"));
         // Bytes 0 to 11 keep the RIFF and WAVE marks, so the file still looks like a WAV from its
         // start. The 24 bytes after them, the chunk's 8-byte header and its 16 bytes of format,
         // are overwritten.
         std::fill(bytes.begin() + 12, bytes.begin() + 36, 0xEE); // the fmt chunk
         putFileBytes(f.file("in.wav"), bytes);
         return BadRun{{f.file("in.wav")}, "not an audio file", f.file("in.wav"), {}};
     }},
    {"TruncatedWav",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         // The header at the front survives the cut and still announces the full length, which is
         // how the loss can be noticed.
         putFileBytes(f.file("in.wav"), cutFile(f.file("in.wav"), 0.6));
         return BadRun{{f.file("in.wav")}, "truncated", f.file("in.wav"), {}};
     }},
    {"TruncatedAiff",
     [](const ScratchFolder& f) {
         writeAudio(f.file("in.aiff"), testTone(1, 44100, 0.5, SF_FORMAT_AIFF | SF_FORMAT_PCM_24));
         putFileBytes(f.file("in.aiff"), cutFile(f.file("in.aiff"), 0.5));
         return BadRun{{f.file("in.aiff")}, "truncated", f.file("in.aiff"), {}};
     }},
    {"TruncatedFlac",
     [](const ScratchFolder& f) {
         writeAudio(f.file("in.flac"), testTone(2, 44100, 1.0, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
         // Unlike the WAV and AIFF cases, this one expects a reading error and not the word
         // "truncated".
         putFileBytes(f.file("in.flac"), cutFile(f.file("in.flac"), 0.5));
         return BadRun{{f.file("in.flac")}, "cannot read", f.file("in.flac"), {}};
     }},
    {"ThreeChannels",
     [](const ScratchFolder& f) {
         writeAudio(f.file("surround.wav"), testTone(3, 44100, 0.1, kPcm16));
         return BadRun{{f.file("surround.wav")},
                       "it has 3 channels; the plug-in takes mono or stereo",
                       f.file("surround.wav"),
                       {}};
     }},
    {"OutputIsTheInput",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         // The command line is wrong, as for a run over several files: status 2.
         return BadRun{{f.file("in.wav"), "-o", f.file("in.wav")},
                       "it is the input file",
                       f.file("in.wav"),
                       {},
                       2};
     }},
    {"OutputIsTheInputSpelledOtherwise",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         RunLimits here;
         // The input is given relative to this folder, so it has to be the tool's working folder.
         here.workingFolder = f.path();
         // For a scratch folder /tmp/abc the output is ./../abc/in.wav, which leads back to the
         // input although the two strings differ. Comparing the names as text would miss it.
         return BadRun{
             {"in.wav", "-o", "./../" + f.path().substr(f.path().rfind('/') + 1) + "/in.wav"},
             "it is the input file",
             "in.wav",
             here,
             2};
     }},
    {"OutputLinksToTheInput",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         if (symlink(f.file("in.wav").c_str(), f.file("link.wav").c_str()) != 0) {
             // ASSERT macros return without a value, which a function returning a BadRun cannot
             // do, so the failure is recorded and the case goes on.
             ADD_FAILURE() << "symlink";
         }
         return BadRun{{f.file("in.wav"), "-o", f.file("link.wav")},
                       "it is the input file",
                       f.file("link.wav"),
                       {},
                       2};
     }},
    {"OutputFolderMissing",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         return BadRun{{f.file("in.wav"), "-o", f.file("nowhere/out.wav")},
                       "No such file or directory",
                       f.file("nowhere/out.wav"),
                       {}};
     }},
    {"OutputFolderNobodyMayWriteTo",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         // Not even root creates files in /proc.
         return BadRun{{f.file("in.wav"), "-o", "/proc/larkvane-out.wav"},
                       "cannot create a file in folder '/proc'",
                       "/proc/larkvane-out.wav",
                       {}};
     }},
    {"OutputIsAFolder",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         // The folder bears the very name given to -o, without the closing slash that would ask
         // for rendering into it.
         mkdir(f.file("out.wav").c_str(), 0755);
         // A folder where a file's name was meant: the command line is wrong.
         return BadRun{{f.file("in.wav"), "-o", f.file("out.wav")},
                       "is a folder: end it with / to render into it",
                       f.file("out.wav"),
                       {},
                       2};
     }},
    {"WriteFails",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         RunLimits small;
         // 49152 bytes. The rendered file has to be larger than this, or the write would succeed
         // and the case would fail.
         small.maxFileBytes = 48L * 1024;
         return BadRun{{f.file("in.wav"), "-o", f.file("out.wav")},
                       "File too large",
                       f.file("out.wav"),
                       small};
     }},
    {"WriteFailsOverAnOlderOutput",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         // With no -o the output name comes from the input's, in.wav giving in-larkvane.wav. This
         // older file is there before the run, so the test also checks that the failed write
         // leaves its three bytes as they were.
         putFileBytes(f.file("in-larkvane.wav"), {'o', 'l', 'd'});
         RunLimits small;
         small.maxFileBytes = 48L * 1024;
         return BadRun{{f.file("in.wav")}, "File too large", f.file("in-larkvane.wav"), small};
     }},
    {"PluginMissing",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         return BadRun{{"--plugin", f.file("none.so"), f.file("in.wav")},
                       "No such file or directory",
                       f.file("none.so"),
                       {}};
     }},
    {"PluginNotAModule",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         // The file exists and can be read, so the failure comes from loading it and not from
         // finding it.
         putFileBytes(f.file("fake.so"), {'n', 'o', 't', ' ', 'E', 'L', 'F', '\n'});
         return BadRun{{"--plugin", f.file("fake.so"), f.file("in.wav")},
                       "cannot load plug-in",
                       f.file("fake.so"),
                       {}};
     }},
    {"PluginWithoutEntry",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         // A real shared library, just not a plug-in.
         Dl_info library{};
         // Asks the dynamic loader which file holds sf_open, so no library path has to be written
         // down here.
         dladdr(reinterpret_cast<void*>(&sf_open), &library);
         // The bare name serves when the lookup yields no file name.
         const std::string path = library.dli_fname ? library.dli_fname : "libsndfile.so";
         return BadRun{{"--plugin", path, f.file("in.wav")}, "no VSTPluginMain entry", path, {}};
     }},
    {"BitsTheFormatCannotHold",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         return BadRun{{f.file("in.wav"), "--format", "flac", "--bits", "float"},
                       "FLAC cannot hold 32-bit float samples",
                       "--bits float",
                       {},
                       2};
     }},
    {"UnknownBits",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         return BadRun{{f.file("in.wav"), "--bits", "12"},
                       "is not one of 8, 16, 24, 32",
                       "--bits '12'",
                       {},
                       2};
     }},
    {"UnknownFormat",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         return BadRun{{f.file("in.wav"), "--format", "mp3"},
                       "is not one of wav, aiff, flac, ogg",
                       "--format 'mp3'",
                       {},
                       2};
     }},
    // An output name says what to write; one we cannot write is refused, not written as WAV.
    {"OutputExtensionUnknown",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         return BadRun{{f.file("in.wav"), "-o", f.file("out.mp3")},
                       "no format is known for '.mp3'; name a .wav, .aiff, .flac or .ogg file, "
                       "or say what to write with --format",
                       f.file("out.mp3"),
                       {},
                       2};
     }},
    {"OutputExtensionOpus",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         // The extension alone is enough here; the case above checks the whole sentence.
         return BadRun{
             {f.file("in.wav"), "-o", f.file("out.opus")}, "'.opus'", f.file("out.opus"), {}, 2};
     }},
    {"OutputExtensionMadeUp",
     [](const ScratchFolder& f) {
         writeGoodInput(f, "in.wav");
         return BadRun{
             {f.file("in.wav"), "-o", f.file("out.xyz")}, "'.xyz'", f.file("out.xyz"), {}, 2};
     }},
    // Found from the command line alone, before the input is read.
    {"OutputExtensionUnknownWithAMissingInput",
     [](const ScratchFolder& f) {
         // The extension is expected back in the capitals it was typed in.
         return BadRun{
             {f.file("none.wav"), "-o", f.file("out.MP3")}, "'.MP3'", f.file("out.MP3"), {}, 2};
     }},
};

class BadInput : public ::testing::TestWithParam<BadCase> {};

// Runs one case and compares the scratch folder before and after. The run must fail with the
// expected status and message, name the culprit, print nothing on standard output and leave every
// name and byte as it was.
TEST_P(BadInput, ClearErrorNothingWrittenInputUntouched) {
    ScratchFolder folder;
    // Has to come before the names are listed, or the case's own files would look like something
    // the tool left behind.
    const BadRun setup = GetParam().prepare(folder);
    const std::vector<std::string> before = folder.names();
    std::vector<std::vector<uint8_t>> contents;
    contents.reserve(before.size());
    for (const std::string& name : before) {
        contents.push_back(fileBytes(folder.file(name)));
    }

    const RunResult run = runRender(setup.args, setup.limits);
    expectRefusal(run, setup.status, setup.message);
    // Checked apart from the message, so a case does not fix where in the error the name stands.
    EXPECT_NE(run.err.find(setup.namedFile), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");

    // Compared before the contents: a vanished, added or renamed file shows up here, a changed one
    // in the loop below.
    EXPECT_EQ(folder.names(), before) << "no new or temporary file";
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(fileBytes(folder.file(before[i])), contents[i]) << before[i];
    }
}

// Names each test after its case, as in
// Files/BadInput.ClearErrorNothingWrittenInputUntouched/MissingInput, where the default would be a
// bare index.
INSTANTIATE_TEST_SUITE_P(Files, BadInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In a suite of its own, because Google Test wants all tests of a suite to share one fixture class
// and BadInput already has a parameterised one.
TEST(BadInput_Permissions, AFolderTheUserMayNotWriteTo) {
    // Permission bits do not hold root back, so the write would succeed and the test would prove
    // nothing.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write anywhere";
    }
    ScratchFolder folder;
    writeGoodInput(folder, "in.wav");
    // Mode 0555 lets the folder be listed and entered, but nothing can be created in it.
    mkdir(folder.file("locked").c_str(), 0555);
    const RunResult run = runRender({folder.file("in.wav"), "-o", folder.file("locked/out.wav")});
    // Done before the checks, so the folder is writable again whatever they find.
    chmod(folder.file("locked").c_str(), 0755);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
    // Only the input and the locked folder remain, so no temporary file was left beside them.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.wav", "locked"}));
}

// A command line and the text its refusal must contain. args must not be empty, as the trace below
// reads its first word.
struct BadOptions {
    std::vector<std::string> args;
    std::string message;
};

// Every usage error: status 2, one line with the program's prefix (CLI11's own messages too),
// nothing on standard output.
TEST(BadOptions, AreUsageErrors) {
    const std::string module = modulePath();
    // Many rows add --list, and the loop expects empty standard output, so the bad option must be
    // refused before anything is listed. In a comma-separated --set the message names only the
    // faulty item: "compres=0.9,colour=1" is refused for 'colour=1', and the trailing comma of
    // "compres=0.9," leaves the empty item ''.
    const BadOptions cases[] = {
        {{"--block", "0"}, "--block"},
        {{"--tail", "-1"}, "--tail"},
        {{"--tail", "x"}, "--tail"},
        {{"--tail", "nan", "--list"}, "--tail: 'nan' is not a finite number"},
        {{"--tail", "-inf", "--list"}, "--tail: '-inf' is not a finite number"},
        {{"--gain", "infinity", "--list"}, "--gain: 'infinity' is not a finite number"},
        {{"--normalize", "NaN", "--list"}, "--normalize: 'NaN' is not a finite number"},
        {{"--analyze", "x.png", "--rate", "nan"}, "--rate"},
        {{"--program", "2", "--list"}, "--program picks a program of a --preset bank"},
        {{"--no-such-option"}, "--no-such-option"},
        // Two inputs render into a folder; a file name for both is a usage error.
        {{"a.wav", "b.wav", "-o", "c.wav"}, "'c.wav' is none"},
        {{"--set"}, "--set"},
        {{"--compare", "mid=0.2"}, "--compare requires --analyze"},
        {{"--set", "mid=2", "--list"}, "--set 'mid=2': Mid takes a value from 0 to 1"},
        {{"--set", "compres=0.9,colour=1", "--list"}, "--set 'colour=1': no parameter"},
        {{"--set", "compres=0.9,", "--list"}, "--set '': expected NAME=VALUE"},
        {{"--format", "mp3", "--list"}, "--format 'mp3'"},
        {{"--bits", "12", "--list"}, "--bits '12'"},
        {{"--analyze", "x.jpg"}, "must end in .png, .svg or .pdf"},
        {{"--analyze", "x.png", "--rate", "0"}, "--rate"},
        {{"--analyze", "x.png", "--tail", "2"}, "leave out --tail"},
        {{"--plugin", module, "--analyze", "x.png", "--set", "mid=2"}, "--set 'mid=2'"},
        {{"--plugin", module, "--analyze", "x.png", "--compare", "mid"}, "--compare 'mid'"},
    };
    for (const BadOptions& c : cases) {
        // Some rows consist of a single word, hence the check before the second is read.
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        ScratchFolder folder;
        RunLimits inFolder;
        // Relative names such as x.png and c.wav would land in this fresh folder, where the last
        // check of the loop would find them.
        inFolder.workingFolder = folder.path();
        const RunResult run = runRender(c.args, inFolder);
        expectRefusal(run, 2, c.message);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(folder.names().empty());
    }
}

} // namespace
} // namespace tooltest
