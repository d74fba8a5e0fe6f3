// The factory presets in presets/ and parameter banks: what the files hold, that they are what
// the parameter table makes, and how a program is picked from a bank.

#include "PresetBytes.h"
#include "ToolHarness.h"
#include "core/FactoryPresets.h"
#include "core/ParameterTable.h"
#include "tests/support/CaseName.h"
#include "tools/presets/PresetFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <sndfile.h>

namespace tooltest {
namespace {

using larkvane::kFactoryPresets;
using larkvane::presets::kFactoryBankName;

// LARKVANE_SOURCE_DIR must be a string literal, since it is joined to "/presets" at compile time.
// The tests thus read the presets of the source tree and not copies in a scratch folder.
std::string presetFolder() {
    return LARKVANE_SOURCE_DIR "/presets";
}

// What --list shows after the given arguments.
std::string listed(std::vector<std::string> args) {
    args.push_back("--list");
    // A failed run is noted with EXPECT and not ASSERT, because a fatal assertion can only stand
    // in a function that returns void. The caller still gets what was printed and goes on to its
    // own comparison.
    const RunResult run = runRender(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// The program name and state an instance holds after the given arguments, as an .fxp.
std::vector<uint8_t> savedAfter(std::vector<std::string> args, const ScratchFolder& folder) {
    // Each call with the same folder writes to the same saved.fxp, so the bytes are read back
    // before the next call can replace them.
    args.insert(args.end(), {"--save-preset", folder.file("saved.fxp")});
    const RunResult run = runRender(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return fileBytes(folder.file("saved.fxp"));
}

// Builds the expected .fxp with the test's own helpers: the values become a state chunk, wrapped
// in a program header that differs from the default only in its name. Comparing it with
// savedAfter() is byte for byte, so a wrong name fails as surely as a wrong value.
std::vector<uint8_t> savedProgram(const std::string& name, const std::vector<float>& values) {
    PresetHeader h;
    h.programName = name;
    return programChunkFile(stateChunk(values), h);
}

std::vector<float> presetValues(const larkvane::FactoryPreset& preset) {
    return {preset.values.begin(), preset.values.end()};
}

// The preset's ten values as --set takes them, each written so it reads back exactly.
std::vector<std::string> settingArgs(const larkvane::FactoryPreset& preset) {
    std::string settings;
    // The value is looked up by row.index and not by the position in the loop, so the rows may
    // stand in another order than the values.
    for (const larkvane::ParameterInfo& row : larkvane::kParameterTable) {
        char value[32];
        // Nine significant digits are enough to give back any 32-bit float: 0.1f is written as
        // 0.100000001. The longest such number, with sign and exponent, is well within 32
        // characters.
        std::snprintf(value, sizeof value, "%.9g", static_cast<double>(preset.values[row.index]));
        settings += std::string(settings.empty() ? "" : ",") + row.symbol + "=" + value;
    }
    return {"--set", settings};
}

TEST(FactoryPresets, CommittedFilesAreWhatTheParameterTableMakes) {
    std::vector<std::string> expectedNames;
    for (const auto& file : larkvane::presets::factoryPresetFiles()) {
        expectedNames.push_back(file.name);
        // EXPECT lets the loop go on after a mismatch, so one run names each stale file.
        EXPECT_EQ(fileBytes(presetFolder() + "/" + file.name), file.bytes)
            << file.name << " is stale: run larkvane-factory-presets " << presetFolder();
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    // Compares the whole folder and not only the files made from the table, so a file left over
    // from a removed or renamed preset fails here, where the loop above cannot see it. The
    // expected names are sorted to match the order of namesIn().
    EXPECT_EQ(namesIn(presetFolder()), expectedNames);
}

TEST(FactoryPresets, EachProgramFileGivesItsSettingsAndName) {
    ScratchFolder folder;
    for (const auto& preset : kFactoryPresets) {
        SCOPED_TRACE(preset.slug);
        const std::string file = presetFolder() + "/" + preset.slug + ".fxp";
        // The listing compares the settings as the tool prints them. The saved file below compares
        // the stored floats to the bit, and the program name too.
        EXPECT_EQ(listed({"--preset", file}), listed(settingArgs(preset)));
        EXPECT_EQ(savedAfter({"--preset", file}, folder),
                  savedProgram(preset.programName, presetValues(preset)));
    }
}

// What scripts/make-pictures draws and the guide's pages name for each preset: the changes set
// the preset's values exactly, and are what the rendering page's table and the sound page's
// pictures show.
TEST(FactoryPresets, TheirChangesGiveThemAndAreWhatTheGuideShows) {
    const std::vector<uint8_t> rendering = fileBytes(LARKVANE_SOURCE_DIR "/docs/rendering.md");
    const std::vector<uint8_t> sound = fileBytes(LARKVANE_SOURCE_DIR "/docs/sound.md");
    const std::string renderingPage(rendering.begin(), rendering.end());
    const std::string soundPage(sound.begin(), sound.end());
    // An unknown slug must give no value at all, which differs from the empty string: that one
    // means a preset with no changes from the defaults.
    EXPECT_FALSE(larkvane::presets::factoryPresetChanges("no-such-preset"));
    for (const auto& preset : kFactoryPresets) {
        SCOPED_TRACE(preset.slug);
        const auto changes = larkvane::presets::factoryPresetChanges(preset.slug);
        ASSERT_TRUE(changes);
        const std::string file = presetFolder() + "/" + preset.slug + ".fxp";
        // A preset without changes must list the same as a run with no arguments. It skips the
        // checks of the two pages, whose texts are built around a list of changes.
        if (changes->empty()) {
            EXPECT_EQ(listed({"--preset", file}), listed({}));
            continue;
        }
        EXPECT_EQ(listed({"--preset", file}), listed({"--set", *changes}));
        // The row is searched for to the character, backticks and spaces included, so a new
        // wording or number form in the page needs the same change here. The same holds for the
        // picture's caption below.
        const std::string row = "| `" + std::string(preset.slug) + ".fxp` | " + preset.programName +
                                " | `" + *changes + "` over the defaults |";
        EXPECT_NE(renderingPage.find(row), std::string::npos) << row;
        const std::string picture =
            "**" + std::string(preset.programName) + "** (`" + *changes + "`, over the default)";
        EXPECT_NE(soundPage.find(picture), std::string::npos) << picture;
    }
}

TEST(FactoryPresets, RecordTheModulesIdAndVersion) {
    std::string error;
    auto plugin = larkvane::host::PluginHost::load(modulePath(), error);
    ASSERT_TRUE(plugin) << error;
    for (const auto& file : larkvane::presets::factoryPresetFiles()) {
        // The reads below reach byte 23, so a shorter file must end the test before the lambda
        // indexes past its end.
        ASSERT_GE(file.bytes.size(), 24u);
        // Reads four bytes as a big-endian signed number: 00 00 01 02 gives 258. Each byte that is
        // shifted is widened to uint32_t first, since a plain byte becomes an int, and a top byte
        // of 0x80 or more would then shift into the sign bit. Program and bank files keep the ID
        // at 16 and the version at 20, so one loop serves both.
        const auto big = [&file](std::size_t at) {
            return static_cast<int32_t>(static_cast<uint32_t>(file.bytes[at]) << 24 |
                                        static_cast<uint32_t>(file.bytes[at + 1]) << 16 |
                                        static_cast<uint32_t>(file.bytes[at + 2]) << 8 |
                                        file.bytes[at + 3]);
        };
        EXPECT_EQ(big(16), plugin->uniqueId()) << file.name;
        EXPECT_EQ(big(20), plugin->version()) << file.name;
    }
}

TEST(FactoryPresets, TheBankGivesItsCurrentProgramOrTheOnePicked) {
    ScratchFolder folder;
    const std::string bank = presetFolder() + "/" + kFactoryBankName;
    const auto& first = kFactoryPresets.front();
    EXPECT_EQ(savedAfter({"--preset", bank}, folder),
              savedProgram(first.programName, presetValues(first)));
    // --program counts from 1 while the array counts from 0, hence i + 1. Each program is picked
    // by number and then by its name in capitals, and both must save the same bytes.
    for (std::size_t i = 0; i < kFactoryPresets.size(); ++i) {
        const auto& preset = kFactoryPresets[i];
        SCOPED_TRACE(preset.programName);
        const std::vector<uint8_t> expected =
            savedProgram(preset.programName, presetValues(preset));
        EXPECT_EQ(savedAfter({"--preset", bank, "--program", std::to_string(i + 1)}, folder),
                  expected);
        std::string shouted = preset.programName;
        for (char& c : shouted) {
            // toupper() takes only values of unsigned char or EOF, so a char that may be negative
            // is cast first.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(savedAfter({"--preset", bank, "--program", shouted}, folder), expected);
    }
}

// Renders one input twice, once with the last preset's values given by --set and once with that
// preset picked from the bank by name. The two WAV files must be equal as whole files, headers
// included, so the way the settings arrive may leave no trace in the output.
TEST(FactoryPresets, RenderingThroughABankProgramIsRenderingItsSettings) {
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.3, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const auto& heavy = kFactoryPresets.back();
    std::vector<std::string> bySettings = settingArgs(heavy);
    bySettings.insert(bySettings.end(), {folder.file("in.wav"), "-o", folder.file("set.wav")});
    ASSERT_EQ(runRender(bySettings).status, 0);
    const RunResult run =
        runRender({"--preset", presetFolder() + "/" + kFactoryBankName, "--program",
                   heavy.programName, folder.file("in.wav"), "-o", folder.file("bank.wav")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileBytes(folder.file("bank.wav")), fileBytes(folder.file("set.wav")));
}

// Steps of 1/count up to 1, and down from one step below 1 to 0.
std::vector<float> steps(int first, int direction) {
    std::vector<float> values;
    values.reserve(larkvane::kParameterCount);
    for (int i = 0; i < larkvane::kParameterCount; ++i) {
        values.push_back(static_cast<float>(first + direction * i) /
                         static_cast<float>(larkvane::kParameterCount));
    }
    return values;
}

const std::vector<float> kOne = steps(1, 1);
const std::vector<float> kTwo = steps(larkvane::kParameterCount - 1, -1);
// Must stand below kOne: objects at namespace scope in one file are initialized in the order of
// their definitions.
const std::vector<float> kOneShort(kOne.begin(), kOne.end() - 1);

// A bank's records have the form of whole program files, each with its own 'CcnK' head, so the
// helper for .fxp files makes them too.
std::vector<uint8_t> record(const std::string& name, const std::vector<float>& values) {
    PresetHeader h;
    h.programName = name;
    return programParametersFile(values, h);
}

// The second program's name is also its number, so a wrong guess between number and name is told
// apart only by the NumberBeforeName case.
std::vector<std::vector<uint8_t>> twoRecords() {
    return {record("One", kOne), record("2", kTwo)};
}

// With an empty pick the bank's own current program is the one expected.
struct BankCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> pick; // extra arguments
    std::string program;           // the program it gives
    std::vector<float> values;
};

// The case's name in test listings rather than its bytes.
using larkvane::test::operator<<;

class BankRestores : public ::testing::TestWithParam<BankCase> {};

// Loads the bank, applies the pick and saves the result as a program file, so the name and the
// values are checked together.
TEST_P(BankRestores, TheProgramPicked) {
    const BankCase& c = GetParam();
    ScratchFolder folder;
    putFileBytes(folder.file("bank.fxb"), c.bytes);
    std::vector<std::string> args = {"--preset", folder.file("bank.fxb")};
    args.insert(args.end(), c.pick.begin(), c.pick.end());
    EXPECT_EQ(savedAfter(args, folder), savedProgram(c.program, c.values));
}

// The header counts programs from 0, unlike --program: current(1) makes the second program the
// current one.
BankHeader current(uint32_t program) {
    BankHeader h;
    h.currentProgram = program;
    return h;
}

// Were the field read in spite of the version, the bank would give "2" and not the "One" that its
// case expects.
BankHeader version1() {
    BankHeader h;
    h.formatVersion = 1;
    h.currentProgram = 1; // not read: the reserved space of version 1
    return h;
}

// The cases are set so that the wrong rule gives the wrong program. ByNameInAnyCase makes the
// second program current and picks the first, so ignoring the pick would show. In NumberBeforeName
// the first program is named "2" and the second "x": --program 2 must give "x", as a number is
// taken as a position before it is tried as a name.
INSTANTIATE_TEST_SUITE_P(
    Banks, BankRestores,
    ::testing::Values(
        BankCase{"CurrentProgramFirst", parameterBankFile(twoRecords()), {}, "One", kOne},
        BankCase{
            "CurrentProgramSecond", parameterBankFile(twoRecords(), current(1)), {}, "2", kTwo},
        BankCase{"Version1StartsAtTheFirst",
                 parameterBankFile(twoRecords(), version1()),
                 {},
                 "One",
                 kOne},
        BankCase{"ByNumber", parameterBankFile(twoRecords()), {"--program", "2"}, "2", kTwo},
        BankCase{"ByNameInAnyCase",
                 parameterBankFile(twoRecords(), current(1)),
                 {"--program", "oNE"},
                 "One",
                 kOne},
        BankCase{"NumberBeforeName",
                 parameterBankFile({record("2", kOne), record("x", kTwo)}),
                 {"--program", "2"},
                 "x",
                 kTwo},
        BankCase{"OneProgram", parameterBankFile({record("Only", kTwo)}), {}, "Only", kTwo}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadBank {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> pick;
    // The text looked for in the refusal. Some cases give only its beginning, as NumberZero does,
    // where NoSuchNumber also includes the list of programs.
    std::string message;
};

class BankRejects : public ::testing::TestWithParam<BadBank> {};

// Gives the tool both an input to render and a preset to save, so that a bad bank has two outputs
// it could leave behind.
TEST_P(BankRejects, WithTheFileAndCauseAndNoOutput) {
    const BadBank& c = GetParam();
    ScratchFolder folder;
    writeAudio(folder.file("in.wav"), testTone(2, 44100, 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    putFileBytes(folder.file("bad.fxb"), c.bytes);
    std::vector<std::string> args = {"--preset", folder.file("bad.fxb"), folder.file("in.wav"),
                                     "--save-preset", folder.file("saved.fxp")};
    args.insert(args.end(), c.pick.begin(), c.pick.end());
    const RunResult run = runRender(args);
    expectRefusal(run, 1, c.message);
    // rfind() with position 0 can match only at the very start, so this asks that the message
    // begins with the tool's name and the file's path.
    EXPECT_EQ(run.err.rfind("larkvane-render: preset '" + folder.file("bad.fxb") + "'", 0), 0u)
        << run.err;
    // Only the two files put there by the test may remain: no saved.fxp and no rendered audio.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"bad.fxb", "in.wav"}));
}

// Takes a copy, so the caller's bytes stay whole. The size must be at least 8, because the size
// field lies in bytes 4 to 7 and does not count the first eight bytes.
std::vector<uint8_t> cutTo(std::vector<uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    // The outer size field tells the truth, so only the contents are short.
    const auto rest = static_cast<uint32_t>(size - 8);
    // Writes the field with its highest byte first, by shifts of 24, 16, 8 and 0. A file cut to 40
    // bytes has 32 left to count, stored as 00 00 00 20.
    for (int i = 0; i < 4; ++i) {
        bytes[4 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(rest >> (24 - 8 * i));
    }
    return bytes;
}

// Sets the count in the header apart from the records that are passed along, so the two can
// disagree.
BankHeader claiming(uint32_t programs) {
    BankHeader h;
    h.numPrograms = programs;
    return h;
}

BankHeader formatVersion(uint32_t version) {
    BankHeader h;
    h.formatVersion = version;
    return h;
}

// The values are as many as the plug-in takes, so the foreign ID is the only reason to refuse the
// record.
std::vector<uint8_t> recordOf(const char* fxId) {
    PresetHeader h;
    h.fxId = fxId;
    h.programName = "Other";
    return programParametersFile(kOne, h);
}

std::vector<uint8_t> recordSizeLies() {
    std::vector<uint8_t> r = record("Lies", kOne);
    // Byte 7 is the lowest byte of the record's size field. With ten parameters it goes from 88 to
    // 92 while the contents stay the same. This holds while the byte is below 252, as nothing is
    // carried into byte 6.
    r[7] = static_cast<uint8_t>(r[7] + 4);
    return r;
}

std::vector<uint8_t> withTrailingBytes() {
    std::vector<uint8_t> bank = parameterBankFile(twoRecords());
    bank.insert(bank.end(), {0, 0, 0, 0});
    // Called with the full length, cutTo() removes nothing and only rewrites the outer size to
    // count the four added bytes. The bank is then refused for its contents and not for a wrong
    // size field.
    return cutTo(bank, bank.size());
}

// Only the bank's header carries the foreign ID, while the records keep the default one.
// RecordOfAnotherPlugin tries the reverse.
std::vector<uint8_t> anotherPluginsBank() {
    BankHeader h;
    h.fxId = "Abcd";
    return parameterBankFile(twoRecords(), h);
}

const std::size_t kBankHead = 8 + 24 + 124; // 'CcnK', size, the bank's six fields, reserved
// A program's head, then 48 bytes of fields and name, then four bytes for each value: 96 with ten
// parameters. The cuts below are placed by these two sizes, so they must agree with what the
// helpers write.
const std::size_t kRecord = 8 + 48 + std::size_t{4} * larkvane::kParameterCount;

// With ten parameters the head is 156 bytes and a record 96. A cut to 40 ends 8 bytes into the
// reserved space, which starts at 32; one to 302 ends 50 bytes into the second record; one to 347
// lacks a single byte. current(2) is the first index outside a bank of two. A billion records
// would need more bytes than 32 bits can count, and 0xFFFFFFFF must be reported as -1, so the
// count is shown as signed. With one program claimed, the second record becomes bytes after the
// end.
INSTANTIATE_TEST_SUITE_P(
    Banks, BankRejects,
    ::testing::Values(
        BadBank{"NoSuchNumber",
                parameterBankFile(twoRecords()),
                {"--program", "3"},
                "has no program '3'; it holds 1 'One', 2 '2'"},
        BadBank{"NumberZero",
                parameterBankFile(twoRecords()),
                {"--program", "0"},
                "has no program '0'"},
        BadBank{"NoSuchName",
                parameterBankFile(twoRecords()),
                {"--program", "Three"},
                "has no program 'Three'"},
        BadBank{"NegativeNumber",
                parameterBankFile(twoRecords()),
                {"--program", "-1"},
                "has no program '-1'"},
        BadBank{"HugeNumber",
                parameterBankFile(twoRecords()),
                {"--program", "99999999999999"},
                "has no program '99999999999999'"},
        BadBank{"ProgramOfAProgramFile",
                programParametersFile(kOne),
                {"--program", "1"},
                "holds one setting: --program picks from a bank of programs ('FxBk')"},
        BadBank{"ProgramOfAChunkBank",
                bankChunkFile(stateChunk(kOne)),
                {"--program", "1"},
                "holds one setting"},
        BadBank{"CurrentProgramOutside",
                parameterBankFile(twoRecords(), current(2)),
                {},
                "names program 2 (counted from 0) as its current one, but holds 2"},
        BadBank{"CutInTheHead",
                cutTo(parameterBankFile(twoRecords()), 40),
                {},
                "too short: it ends inside the reserved bytes"},
        BadBank{"CutBeforeTheRecords",
                cutTo(parameterBankFile(twoRecords()), kBankHead),
                {},
                "too short: it ends inside the program records"},
        BadBank{"CutInARecord",
                cutTo(parameterBankFile(twoRecords()), kBankHead + kRecord + 50),
                {},
                "too short: it ends inside the program records"},
        BadBank{"CutInTheLastValue",
                cutTo(parameterBankFile(twoRecords()), kBankHead + 2 * kRecord - 1),
                {},
                "too short"},
        BadBank{"MoreProgramsClaimed",
                parameterBankFile(twoRecords(), claiming(3)),
                {},
                "too short: it ends inside the program records"},
        BadBank{"BillionProgramsClaimed",
                parameterBankFile(twoRecords(), claiming(1000000000)),
                {},
                "too short"},
        BadBank{"NegativeProgramCount",
                parameterBankFile(twoRecords(), claiming(0xFFFFFFFFu)),
                {},
                "is a bank of -1 programs"},
        BadBank{"NoPrograms", parameterBankFile({}), {}, "is a bank of 0 programs"},
        BadBank{"FewerProgramsClaimed",
                parameterBankFile(twoRecords(), claiming(1)),
                {},
                "bytes after the end of its contents"},
        BadBank{"TrailingBytes", withTrailingBytes(), {}, "4 bytes after the end"},
        BadBank{"UnknownFormatVersion",
                parameterBankFile(twoRecords(), formatVersion(3)),
                {},
                "format version 3; this tool reads versions 1 and 2"},
        BadBank{"RecordOfAnotherPlugin",
                parameterBankFile({record("A", kOne), recordOf("Abcd")}),
                {},
                "program 2, belongs to another plug-in (ID 'Abcd'"},
        BadBank{"RecordOfAParameterTooFew",
                parameterBankFile({record("Short", kOneShort)}),
                {},
                "program 1, holds " + std::to_string(larkvane::kParameterCount - 1) +
                    " parameters; this plug-in has " + std::to_string(larkvane::kParameterCount)},
        BadBank{"RecordOfChunkForm",
                parameterBankFile({programChunkFile(stateChunk(kOne))}),
                {},
                "program 1, is of type 'FPCh'; a parameter bank holds 'FxCk' programs"},
        BadBank{"RecordSizeLies",
                parameterBankFile({recordSizeLies()}),
                {},
                "program 1, has the wrong size"},
        BadBank{"RecordNotCcnK",
                parameterBankFile({{'R', 'I', 'F', 'F', 0, 0, 0, 0}}),
                {},
                "program 1, does not start with 'CcnK'"},
        BadBank{"AnotherPluginsBank",
                anotherPluginsBank(),
                {},
                "belongs to another plug-in (ID 'Abcd'"}),
    [](const auto& info) { return std::string(info.param.name); });

// The command line alone is at fault here, so the status is 2, where a bad bank gives 1. --list by
// itself works without a preset, as listed({}) shows, so it is --program that is refused.
TEST(BankProgram, NeedsAPreset) {
    const RunResult run = runRender({"--program", "1", "--list"});
    expectRefusal(run, 2, "--preset");
}

} // namespace
} // namespace tooltest
