// Settings by name, the parameter list, and preset files as hosts store them.

#include "PresetBytes.h"
#include "ToolHarness.h"
#include "core/StateChunk.h"
#include "tests/support/CaseName.h"
#include "tests/support/DefaultSetting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sndfile.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace tooltest {
namespace {

// Constants in one file are built from top to bottom, so the vector below can copy from this one.
// The copy gives the defaults the same type as kCrunch, which the list check and the byte builders
// take.
const larkvane::ParameterValues kSettingDefaults = larkvane::test::defaultSetting();
const std::vector<float> kDefaults(kSettingDefaults.begin(), kSettingDefaults.end());
// One value per parameter, in the module's order, so index 3 is mid. No two values are equal, so
// swapped parameters show up in a comparison.
const std::vector<float> kCrunch = {0.9f,  0.25f, 0.125f, 0.5f, 0.75f,
                                    0.05f, 0.3f,  0.6f,   0.2f, 0.45f};
// The values of kCrunch as arguments, in the same order; keep the two in step. Flags sit at even
// indexes and NAME=VALUE texts at odd ones, which the comma list test relies on. The mixed case
// checks that names match whatever their case.
const std::vector<std::string> kCrunchArgs = {
    "--set",   "compres=0.9", "--set",    "Presnce=0.25", "--set",    "HIGH=0.125", "--set",
    "mid=0.5", "--set",       "low=0.75", "--set",        "sub=0.05", "--set",      "hspeakr=0.3",
    "--set",   "lSpeakr=0.6", "--set",    "speed=0.2",    "--set",    "output=0.45"};

// One row of the --list table. The same type holds what the tool printed and what the module
// answers, so the two compare field by field.
struct ListedParameter {
    int index;
    std::string name;
    float value;
    std::string display;
};

// Returns the rows below the heading. Text without a heading is read to its end and gives an empty
// vector, which the caller's size check then reports.
std::vector<ListedParameter> parseList(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    // The module's line, then the heading.
    while (std::getline(in, line) && line.rfind(" #", 0) != 0) {
    }
    std::vector<ListedParameter> out;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ListedParameter p;
        double value = 0.0;
        // Extraction stops at white space, so name and display are one word each. The value passes
        // through a double and is then narrowed, which turns a printed 0.899999976 back into the
        // exact bits of 0.9f.
        fields >> p.index >> p.name >> value >> p.display;
        p.value = static_cast<float>(value);
        out.push_back(p);
    }
    return out;
}

// The list the tool prints must be what a host reads from the module in the same state.
// The module is driven on a thread of its own, as the tool's instance is: the thread-local
// memory the module leaves on a thread after it is unloaded trips LeakSanitizer's scan of the
// threads still running at exit.
void expectListShows(const std::string& listed, const std::vector<float>& values) {
    // Filled on the other thread and read here. The join comes before the first read, so the
    // captured references need no lock.
    std::vector<ListedParameter> expected;
    std::string error;
    std::thread([&] {
        // A failed load leaves the expected rows empty, and the assertion after the join then
        // prints the loader's error.
        auto plugin = larkvane::host::PluginHost::load(modulePath(), error);
        if (!plugin) {
            return;
        }
        // The values must cover the module's whole parameter count. Each one is set before its
        // display is asked for, so the text belongs to the new value.
        for (int i = 0; i < plugin->parameterCount(); ++i) {
            plugin->setParameter(i, values[static_cast<std::size_t>(i)]);
            expected.push_back({i, plugin->parameterName(i), values[static_cast<std::size_t>(i)],
                                plugin->parameterDisplay(i)});
        }
    }).join();
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_FALSE(expected.empty()) << error;
    const std::vector<ListedParameter> shown = parseList(listed);
    ASSERT_EQ(shown.size(), expected.size()) << listed;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].index, expected[i].index);
        EXPECT_EQ(shown[i].name, expected[i].name);
        // Comparing bits makes a difference in the last place fail, and tells 0 from -0.
        EXPECT_EQ(bitsOf(shown[i].value), bitsOf(expected[i].value)) << shown[i].name;
        EXPECT_EQ(shown[i].display, expected[i].display) << shown[i].name;
    }
}

// The scratch folder is the tool's working folder, so a file written under a relative name would
// appear in the listing, which must still be empty after both runs.
TEST(List, ShowsEveryParameterAsAHostDoesAndRendersNothing) {
    ScratchFolder folder;
    RunLimits inFolder;
    inFolder.workingFolder = folder.path();
    const RunResult fresh = runRender({"--list"}, inFolder);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    expectListShows(fresh.out, kDefaults);

    std::vector<std::string> args = kCrunchArgs;
    args.push_back("--list");
    const RunResult set = runRender(args, inFolder);
    ASSERT_EQ(set.status, 0) << set.err;
    expectListShows(set.out, kCrunch);
    EXPECT_TRUE(folder.names().empty());
}

TEST(List, OneSetTakesACommaListAsRepeatedSetsDo) {
    std::string list;
    // Starts at 1 and steps by 2 to take the NAME=VALUE texts without their flags, giving
    // compres=0.9,Presnce=0.25 and so on.
    for (std::size_t i = 1; i < kCrunchArgs.size(); i += 2) {
        list += (list.empty() ? "" : ",") + kCrunchArgs[i];
    }
    // The second --set moves mid to 0.1 and back to 0.5, so the expected list is still kCrunch.
    // Within one list the later entry wins, and spaces around name and value are ignored.
    const RunResult run = runRender({"--set", list, "--set", "mid=0.1,Mid = 0.5 ", "--list"});
    ASSERT_EQ(run.status, 0) << run.err;
    expectListShows(run.out, kCrunch);
}

TEST(List, LaterSettingsWinOverEarlierOnesAndOverThePreset) {
    ScratchFolder folder;
    // The preset holds 0.5 for mid, with 0.1 given before it and 0.2 after it. The 0.2 must
    // remain, while the other nine values come from the preset.
    putFileBytes(folder.file("crunch.fxp"), programChunkFile(stateChunk(kCrunch)));
    const RunResult run = runRender(
        {"--set", "mid=0.1", "--preset", folder.file("crunch.fxp"), "--set", "MID=0.2", "--list"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<float> expected = kCrunch;
    expected[3] = 0.2f;
    expectListShows(run.out, expected);
}

// A --set text the tool must turn down, with a fragment of the error it must print.
struct BadSetting {
    const char* name;
    std::string text;
    std::string message;
};

// The case's name in test listings rather than its bytes.
using larkvane::test::operator<<;

class SetRejects : public ::testing::TestWithParam<BadSetting> {};

// The input file is named on the command line so that an accepted setting would lead to a render
// and a second file. The exact folder listing at the end shows that none was written.
TEST_P(SetRejects, WithAClearMessageAndNoOutput) {
    const BadSetting& c = GetParam();
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const RunResult run = runRender({"--set", c.text, folder.file("in.wav")});
    // Status 2 marks a wrong command line; a preset that cannot be used gives 1 in the tests
    // below.
    EXPECT_EQ(run.status, 2) << "a usage error";
    EXPECT_NE(run.err.find(c.text), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"});
}

// Near misses are not corrected: 'presence' fails because the module's name is Presnce. A number
// must take up the whole text after the equals sign and be finite, so 0.5x, nan and an empty value
// get the same message. 1.5 and -0.1 do parse but fall outside the range, and that message uses
// the module's spelling of the name.
INSTANTIATE_TEST_SUITE_P(
    Settings, SetRejects,
    ::testing::Values(BadSetting{"UnknownName", "presence=0.5",
                                 "no parameter is called 'presence'"},
                      BadSetting{"UnknownNameListsKnown", "gain=0.5", "Compres, Presnce, High"},
                      BadSetting{"NotANumber", "mid=loud", "'loud' is not a number"},
                      BadSetting{"TrailingJunk", "mid=0.5x", "'0.5x' is not a number"},
                      BadSetting{"EmptyValue", "mid=", "'' is not a number"},
                      BadSetting{"NotFinite", "mid=nan", "'nan' is not a number"},
                      BadSetting{"AboveRange", "mid=1.5", "Mid takes a value from 0 to 1"},
                      BadSetting{"BelowRange", "output=-0.1", "Output takes a value from 0 to 1"},
                      BadSetting{"NoEquals", "mid", "expected NAME=VALUE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Preset, SavedFileHasTheDawLayoutAndRoundTrips) {
    ScratchFolder folder;
    std::vector<std::string> save = kCrunchArgs;
    save.insert(save.end(), {"--save-preset", folder.file("a.fxp")});
    const RunResult saved = runRender(save);
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"a.fxp"}) << "saving alone renders nothing";

    // Settings alone have no name but the file's.
    PresetHeader header;
    header.programName = "a";
    // The expected bytes are built without the tool's code, so this checks the header fields,
    // sizes and name padding along with the state.
    EXPECT_EQ(fileBytes(folder.file("a.fxp")), programChunkFile(stateChunk(kCrunch), header));

    // Loaded and saved again: the same bytes.
    const RunResult again =
        runRender({"--preset", folder.file("a.fxp"), "--save-preset", folder.file("b.fxp")});
    ASSERT_EQ(again.status, 0) << again.err;
    // The program name travels with the preset: b.fxp must still hold the name a, or the files
    // would differ.
    EXPECT_EQ(fileBytes(folder.file("b.fxp")), fileBytes(folder.file("a.fxp")));

    // And the render from the preset is the render from the settings, bit for bit.
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.3, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    std::vector<std::string> bySettings = kCrunchArgs;
    bySettings.insert(bySettings.end(), {folder.file("in.wav"), "-o", folder.file("set.wav")});
    ASSERT_EQ(runRender(bySettings).status, 0);
    ASSERT_EQ(runRender({"--preset", folder.file("a.fxp"), folder.file("in.wav"), "-o",
                         folder.file("preset.wav")})
                  .status,
              0);
    EXPECT_EQ(fileBytes(folder.file("preset.wav")), fileBytes(folder.file("set.wav")));
}

// The file name belongs to the case because a bank is stored with the extension fxb.
struct DawPreset {
    const char* name;
    const char* fileName;
    std::vector<uint8_t> bytes;
};

class DawPresetRestores : public ::testing::TestWithParam<DawPreset> {};

TEST_P(DawPresetRestores, TheStateItHolds) {
    const DawPreset& c = GetParam();
    ScratchFolder folder;
    putFileBytes(folder.file(c.fileName), c.bytes);
    const RunResult run = runRender({"--preset", folder.file(c.fileName), "--list"});
    ASSERT_EQ(run.status, 0) << run.err;
    expectListShows(run.out, kCrunch);
}

// The same ten values in a program's chunk, as a list of big-endian floats, in a bank's chunk, and
// under plug-in version 7 where the others say 1. A different version in the header must not stop
// the load.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DawPresetRestores,
    ::testing::Values(DawPreset{"ProgramChunk", "crunch.fxp",
                                programChunkFile(stateChunk(kCrunch))},
                      DawPreset{"ParameterList", "crunch.fxp", programParametersFile(kCrunch)},
                      DawPreset{"BankChunk", "crunch.fxb", bankChunkFile(stateChunk(kCrunch))},
                      DawPreset{"NewerPluginVersion", "crunch.fxp",
                                programChunkFile(stateChunk(kCrunch),
                                                 [] {
                                                     PresetHeader h;
                                                     h.fxVersion = 7;
                                                     return h;
                                                 }())}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadPreset {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;
};

// Keeps the first bytes. The size must not exceed the length, since resize would then pad with
// zeros instead of cutting.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

class PresetRejects : public ::testing::TestWithParam<BadPreset> {};

TEST_P(PresetRejects, WithTheFileAndCauseAndNoOutput) {
    const BadPreset& c = GetParam();
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    putFileBytes(folder.file("bad.fxp"), c.bytes);
    // Asks for a render and a save at once. A bad preset must stop both, so no file may join the
    // two put there.
    const RunResult run = runRender({"--preset", folder.file("bad.fxp"), folder.file("in.wav"),
                                     "--save-preset", folder.file("saved.fxp")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("preset '" + folder.file("bad.fxp") + "'"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"bad.fxp", "in.wav"}));
}

// The chunk is well formed and of the right size, which leaves the ID as the one cause for
// refusal.
std::vector<uint8_t> otherPlugin() {
    PresetHeader h;
    h.fxId = "Abcd";
    return programChunkFile(stateChunk(kCrunch), h);
}

std::vector<uint8_t> otherPluginBank() {
    PresetHeader h;
    h.fxId = "Abcd";
    return bankChunkFile(stateChunk(kCrunch), h);
}

std::vector<uint8_t> sizeFieldLies() {
    std::vector<uint8_t> bytes = programChunkFile(stateChunk(kCrunch));
    // Bytes 4 to 7 hold the size, big-endian, so byte 7 is the lowest. The file has 100 bytes and
    // the field says 92, the length after the first 8; adding 4 gives 96 with no carry into byte
    // 6.
    bytes[7] = static_cast<uint8_t>(bytes[7] + 4);
    return bytes;
}

using larkvane::kChunkSize;

// 36 drops the last of the ten floats, and 44 adds four zero bytes. The size fields are computed
// from the resized chunk, so the file agrees with itself and just the state's length is wrong.
std::vector<uint8_t> chunkOf(std::size_t size) {
    std::vector<uint8_t> chunk = stateChunk(kCrunch);
    chunk.resize(size, 0);
    return programChunkFile(chunk);
}

std::vector<uint8_t> parameterBank() {
    std::vector<uint8_t> bytes = programChunkFile(stateChunk(kCrunch));
    // Offset 8 is the type, after 'CcnK' and the size. The file stays 100 bytes long while a
    // bank's head takes 156, so reading runs out inside the head.
    std::memcpy(bytes.data() + 8, "FxBk", 4);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PresetRejects,
    ::testing::Values(
        BadPreset{"AnotherPlugin", otherPlugin(), "belongs to another plug-in (ID 'Abcd'"},
        BadPreset{"AnotherPluginsBank", otherPluginBank(), "belongs to another plug-in"},
        BadPreset{"ChunkTooShort", chunkOf(kChunkSize - 4),
                  "chunk of " + std::to_string(kChunkSize - 4) +
                      " bytes; this plug-in's state is " + std::to_string(kChunkSize)},
        BadPreset{"ChunkTooLong", chunkOf(kChunkSize + 4),
                  "chunk of " + std::to_string(kChunkSize + 4) + " bytes"},
        BadPreset{"AParameterTooFew",
                  programParametersFile(std::vector<float>(larkvane::kParameterCount - 1, 0.5f)),
                  "holds " + std::to_string(larkvane::kParameterCount - 1) +
                      " parameters; this plug-in has " + std::to_string(larkvane::kParameterCount)},
        BadPreset{"CutShort", cut(programChunkFile(stateChunk(kCrunch)), 80), "wrong size"},
        BadPreset{"HeaderOnly", cut(programChunkFile(stateChunk(kCrunch)), 6), "too short"},
        BadPreset{"SizeFieldLies", sizeFieldLies(), "wrong size"},
        BadPreset{"Empty", {}, "too short"},
        BadPreset{"TextFile",
                  {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
                  "is not a preset file"},
        BadPreset{"RiffFile",
                  {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'},
                  "is not a preset file"},
        // A program's fields under a parameter bank's type: the bank's head does not fit.
        BadPreset{"ParameterBank", parameterBank(), "ends inside the reserved bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// --save-preset replaces only a preset of this plug-in, unless --force or -y allows more.
struct ExistingFile {
    const char* name;
    // What lies at the target before the save, and what must still be there after a refusal.
    std::vector<uint8_t> bytes;
    bool replaced;       // without --force
    const char* refusal; // without --force, when not replaced
};

constexpr const char* kNotOurs = "with a preset: it is not a preset of this plug-in";

class SavePresetOver : public ::testing::TestWithParam<ExistingFile> {};

// The target has the same name in each case and no extension, so the tool has just the bytes to
// tell the cases apart.
TEST_P(SavePresetOver, ReplacesOnlyOurPresetsUnlessForced) {
    const ExistingFile& c = GetParam();
    // With settings alone the program is named after the file, here target.
    const std::vector<uint8_t> saved = programChunkFile(stateChunk(kCrunch), [] {
        PresetHeader h;
        h.programName = "target";
        return h;
    }());
    // The round with the empty string adds no flag. Each round has a new folder, so a forced
    // replacement cannot reach the next one.
    for (const char* force : {"", "--force", "-y"}) {
        SCOPED_TRACE(force);
        ScratchFolder folder;
        putFileBytes(folder.file("target"), c.bytes);
        std::vector<std::string> args = kCrunchArgs;
        args.insert(args.end(), {"--save-preset", folder.file("target")});
        if (*force != '\0') {
            args.push_back(force);
        }
        const RunResult run = runRender(args);
        const bool replaced = c.replaced || *force != '\0';
        EXPECT_EQ(folder.names(), std::vector<std::string>{"target"}) << "no temporary file left";
        if (replaced) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(fileBytes(folder.file("target")), saved);
        } else {
            expectRefusal(run, 1, c.refusal);
            EXPECT_NE(run.err.find("'" + folder.file("target") + "'"), std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find("; --force (-y) replaces it\n"), std::string::npos) << run.err;
            EXPECT_EQ(fileBytes(folder.file("target")), c.bytes) << "kept as it was";
        }
    }
}

// Runs while the suite's cases are built, outside a test body, so it makes its own scratch folder.
// The bytes are returned by value and do not depend on that folder afterwards.
std::vector<uint8_t> aRecording() {
    ScratchFolder folder;
    writeAudio(folder.file("take.wav"), testTone(2, 44100, 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    return fileBytes(folder.file("take.wav"));
}

// The type and ID end at byte 20. The program cut to 80 bytes still has both and may be replaced,
// whereas the one cut to 19 lacks the last letter of the ID and is refused like a foreign file.
INSTANTIATE_TEST_SUITE_P(
    Files, SavePresetOver,
    ::testing::Values(
        ExistingFile{"OurProgramChunk", programChunkFile(stateChunk(kDefaults)), true, ""},
        ExistingFile{"OurParameterList", programParametersFile(kDefaults), true, ""},
        ExistingFile{"OurDamagedProgram", cut(programChunkFile(stateChunk(kCrunch)), 80), true, ""},
        // A bank's other programs are kept, so one that cannot hold them apart is refused.
        ExistingFile{"OurBank", bankChunkFile(stateChunk(kDefaults)), false,
                     "will not save into bank"},
        ExistingFile{"OurDamagedParameterBank", parameterBank(), false,
                     "it cannot be read (preset"},
        ExistingFile{"ARecording", aRecording(), false, kNotOurs},
        ExistingFile{"AnotherPluginsPreset", otherPlugin(), false, kNotOurs},
        ExistingFile{"AnotherPluginsBank", otherPluginBank(), false, kNotOurs},
        ExistingFile{"Empty", {}, false, kNotOurs},
        ExistingFile{"OnlyTheStartOfAPreset", cut(programChunkFile(stateChunk(kCrunch)), 19), false,
                     kNotOurs},
        ExistingFile{"TextFile", {'n', 'o', 't', 'e', 's', '\n'}, false, kNotOurs}),
    [](const auto& info) { return std::string(info.param.name); });

// --force lets a file be replaced, but a folder in the way is refused all the same.
TEST(SavePreset, NewFileNeedsNoForceAndAFolderIsRefused) {
    ScratchFolder folder;
    EXPECT_EQ(runRender({"--save-preset", folder.file("new.fxp")}).status, 0);
    mkdir(folder.file("dir.fxp").c_str(), 0755);
    const RunResult run = runRender({"--save-preset", folder.file("dir.fxp"), "--force"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("it is a folder"), std::string::npos) << run.err;
}

TEST(PresetMissing, NamesTheFile) {
    ScratchFolder folder;
    const RunResult run = runRender({"--preset", folder.file("none.fxp"), "--list"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot read preset '" + folder.file("none.fxp") +
                           "': No such file or directory"),
              std::string::npos)
        << run.err;
    // Standard output stays empty even with --list, so a reader of the table does not get the
    // defaults by mistake.
    EXPECT_EQ(run.out, "");
}

} // namespace
} // namespace tooltest
