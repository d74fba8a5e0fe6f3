// Presets as a user works with them: installed ones found by name, a bank's programs listed and
// one of them replaced or added without losing the others, a name for what is saved, standard
// output, and a warning for values a host would load but no host sends.

#include "PresetBytes.h"
#include "ToolHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace tooltest {
namespace {

const std::string kPresets = LARKVANE_SOURCE_DIR "/presets";
// In parameter order: index 0 is Compres and index 9 is Output. withValues spells the same ten
// numbers as text, so the two must be changed together.
const std::vector<float> kValues = {0.9f,  0.25f, 0.125f, 0.5f, 0.75f,
                                    0.05f, 0.3f,  0.6f,   0.2f, 0.45f};
// The factory bank: a 156-byte head, then three 96-byte program records.
constexpr std::size_t kBankHead = 156;
// 8 bytes of magic and size, 48 of program header and 40 for ten floats.
constexpr std::size_t kRecord = 96;

// Half-open: `from` is included and `to` is not. Nothing is checked here, so callers assert the
// size of the file before they cut it.
std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t to) {
    return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

// The record a program of kValues called `name` is saved as.
std::vector<uint8_t> record(const std::string& name) {
    // programParametersFile sets the magic and the parameter count itself, so the name is the one
    // field to fill in.
    PresetHeader h;
    h.programName = name;
    return programParametersFile(kValues, h);
}

std::vector<std::string> withValues(std::vector<std::string> args) {
    // One --set carries all ten assignments. The results are compared byte for byte with kValues,
    // so each decimal must parse to exactly the float that the literal there gives.
    args.insert(args.end(), {"--set", "compres=0.9,presnce=0.25,high=0.125,mid=0.5,low=0.75,"
                                      "sub=0.05,hspeakr=0.3,lspeakr=0.6,speed=0.2,output=0.45"});
    return args;
}

// An installed renderer: PREFIX/bin with the module beside it, PREFIX/share/larkvane/presets.
struct Installed {
    Installed() {
        // mkdir makes one level at a time, so a parent has to stand before its children in this
        // list.
        for (const char* folder : {"bin", "share", "share/larkvane", "share/larkvane/presets",
                                   "home", "data", "data/larkvane", "data/larkvane/presets"}) {
            mkdir(prefix.file(folder).c_str(), 0755);
        }
        putFileBytes(prefix.file("bin/larkvane.so"), fileBytes(modulePath()));
        // The program has to be executable, hence the chmod after the copy; the module above is
        // written as plain bytes. The single quotes keep a path with spaces in one piece for the
        // shell.
        const std::string copy = "cp '" + std::string(LARKVANE_RENDER_PATH) + "' '" +
                                 prefix.file("bin/larkvane-render") + "' && chmod +x '" +
                                 prefix.file("bin/larkvane-render") + "'";
        // EXPECT, because an ASSERT returns from the function it stands in and does not compile in
        // a constructor.
        EXPECT_EQ(std::system(copy.c_str()), 0);
        for (const char* name :
             {"clean-and-dark.fxp", "heavy-and-bright.fxp", "larkvane-factory.fxb"}) {
            putFileBytes(prefix.file(std::string("share/larkvane/presets/") + name),
                         fileBytes(kPresets + "/" + name));
        }
        limits.program = prefix.file("bin/larkvane-render");
        limits.workingFolder = prefix.file("home");
        // Both variables point into the scratch folder, so that presets in the home of whoever
        // runs the tests do not decide which file a name finds. The test of the user's own folder
        // puts its file under this XDG_DATA_HOME.
        limits.environment = {"HOME=" + prefix.file("home"),
                              "XDG_DATA_HOME=" + prefix.file("data")};
    }
    RunResult run(const std::vector<std::string>& args) const { return runRender(args, limits); }
    ScratchFolder prefix;
    RunLimits limits;
};

TEST(PresetByName, FindsTheInstalledFactoryPresets) {
    const Installed installed;
    // `byName[1]` labels the failure messages, so the preset's name must stay the second word of
    // the arguments.
    struct Case {
        std::vector<std::string> byName;
        std::string file;
        std::string program;
    };
    const Case cases[] = {
        {{"--preset", "clean-and-dark"}, "clean-and-dark.fxp", ""},
        {{"--preset", "Heavy and bright"}, "heavy-and-bright.fxp", ""},
        {{"--preset", "HEAVY_AND_BRIGHT.fxp"}, "heavy-and-bright.fxp", ""},
        {{"-p", "larkvane-factory", "--program", "2"}, "larkvane-factory.fxb", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byName[1]);
        std::vector<std::string> args = c.byName;
        args.push_back("--list");
        const RunResult byName = installed.run(args);
        ASSERT_EQ(byName.status, 0) << byName.err;
        // The same preset given by its full path is the reference: whatever the name resolves to
        // must print an identical listing, which avoids spelling out the values here.
        std::vector<std::string> byPath = {"--list", "--preset", kPresets + "/" + c.file};
        if (!c.program.empty()) {
            byPath.insert(byPath.end(), {"--program", c.program});
        }
        const RunResult expected = installed.run(byPath);
        ASSERT_EQ(expected.status, 0) << expected.err;
        EXPECT_EQ(byName.out, expected.out);
    }

    // The user's own folder comes before the installed one.
    putFileBytes(installed.prefix.file("data/larkvane/presets/clean-and-dark.fxp"),
                 programParametersFile(kValues));
    // The file just written holds kValues, so its Compres of 0.9 shows as 0.899999976, the nearest
    // float. That tells it from the installed preset of the same name.
    const RunResult mine = installed.run({"--preset", "clean-and-dark", "--list"});
    EXPECT_NE(mine.out.find("Compres   0.899999976"), std::string::npos) << mine.out;

    const RunResult none = installed.run({"--preset", "warm-and-fuzzy", "--list"});
    expectRefusal(none, 1, "no preset 'warm-and-fuzzy': no such file, and no factory preset");
    // The message has to say where it looked. The folder is reached from the program's own one, so
    // `bin/..` stays in the path as it is shown.
    EXPECT_NE(none.err.find(installed.prefix.file("bin/../share/larkvane/presets/")),
              std::string::npos)
        << none.err;
}

// --program takes a name as --preset does: any case, hyphens or underscores for spaces.
TEST(BankProgram, PickedByNameInAnySpelling) {
    const Installed installed;
    // Program 3 of the factory bank is "Heavy and bright"; its listing by number is what the three
    // spellings must reproduce.
    const RunResult byNumber =
        installed.run({"--preset", "larkvane-factory", "--program", "3", "--list"});
    ASSERT_EQ(byNumber.status, 0) << byNumber.err;
    for (const char* name : {"Heavy and bright", "heavy-and-bright", "HEAVY_AND_BRIGHT"}) {
        const RunResult byName =
            installed.run({"--preset", "larkvane-factory", "--program", name, "--list"});
        ASSERT_EQ(byName.status, 0) << name << ": " << byName.err;
        EXPECT_EQ(byName.out, byNumber.out) << name;
    }
}

TEST(ListPrograms, NumbersThemAsProgramTakesThem) {
    const Installed installed;
    const RunResult run = installed.run({"--list-programs", "larkvane-factory"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The leading line break ties the match to the start of a line, and the entries must follow
    // one another with nothing between. Numbers count from 1, while the record slots in the saving
    // test count from 0.
    EXPECT_NE(run.out.find("\n 1  Default  (current)\n 2  Clean and dark\n 3  Heavy and bright\n"),
              std::string::npos)
        << run.out;
    expectRefusal(installed.run({"--list-programs", "clean-and-dark"}), 1,
                  "is a program file, not a bank of programs");
}

// Saving into a bank keeps every other program, byte for byte.
TEST(SaveIntoBank, ReplacesOrAddsOneProgramAndKeepsTheOthers) {
    ScratchFolder folder;
    const std::vector<uint8_t> factory = fileBytes(kPresets + "/larkvane-factory.fxb");
    // 156 + 3 * 96 = 444 bytes. The slices below rely on this size, so the test stops here if the
    // factory bank changes.
    ASSERT_EQ(factory.size(), kBankHead + 3 * kRecord);
    const std::string bank = folder.file("bank.fxb");
    struct Case {
        const char* name;
        std::vector<std::string> pick;
        std::size_t slot; // the record that changes
        std::string savedName;
    };
    // A number or name that matches a program replaces it, and the old name stays unless
    // --preset-name gives another. No pick, the number just past the last, or an unknown name adds
    // a program; with no name to go by, it is called after its number.
    const Case cases[] = {
        {"Added", {}, 3, "Program 4"},
        {"AddedWithAName", {"--preset-name", "Mine"}, 3, "Mine"},
        {"AddedAfterTheLast", {"--program", "4"}, 3, "Program 4"},
        {"ReplacedByNumberKeepsItsName", {"--program", "2"}, 1, "Clean and dark"},
        {"ReplacedByName", {"--program", "heavy AND bright"}, 2, "Heavy and bright"},
        {"ReplacedByHyphenatedName", {"--program", "heavy-and-bright"}, 2, "Heavy and bright"},
        {"ReplacedAndRenamed", {"--program", "1", "--preset-name", "Warm"}, 0, "Warm"},
        {"AddedUnderANewName", {"--program", "Lead"}, 3, "Lead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the untouched factory bank; otherwise a program added by one case
        // would shift the slots that the next one expects.
        putFileBytes(bank, factory);
        std::vector<std::string> args = withValues({"--save-preset", bank});
        args.insert(args.end(), c.pick.begin(), c.pick.end());
        const RunResult run = runRender(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<uint8_t> saved = fileBytes(bank);
        // Slot 3 lies just past the three factory records, so it means one was added: the file
        // grows from 444 to 540 bytes. A replacement leaves the size as it was.
        const std::size_t records = c.slot == 3 ? 4 : 3;
        ASSERT_EQ(saved.size(), kBankHead + records * kRecord);
        for (std::size_t i = 0; i < records; ++i) {
            const std::vector<uint8_t> got =
                slice(saved, kBankHead + i * kRecord, kBankHead + (i + 1) * kRecord);
            if (i == c.slot) {
                EXPECT_EQ(got, record(c.savedName)) << "record " << i;
            } else {
                EXPECT_EQ(got,
                          slice(factory, kBankHead + i * kRecord, kBankHead + (i + 1) * kRecord))
                    << "record " << i << " kept";
            }
        }
    }

    putFileBytes(bank, factory);
    // With three programs, 4 is the next free number and adds one, as the table shows; 6 would
    // leave a gap. This is a wrong command line, hence status 2.
    const RunResult beyond = runRender(withValues({"--save-preset", bank, "--program", "6"}));
    expectRefusal(beyond, 2, "--program 6: bank '" + bank + "' holds 3 programs");
    // A name of digits alone could not be picked by name: refused when given, replaced when it
    // would come from the file's name.
    const RunResult digits =
        runRender(withValues({"--save-preset", bank, "--preset-name", "2024"}));
    expectRefusal(digits, 2, "--preset-name '2024': --program would read a name of digits alone");
    // Checked after both refusals, so it shows that neither of them touched the bank.
    EXPECT_EQ(fileBytes(bank), factory);
    const RunResult digitFile = runRender(withValues({"--save-preset", folder.file("2024.fxb")}));
    ASSERT_EQ(digitFile.status, 0) << digitFile.err;
    const std::vector<uint8_t> numbered = fileBytes(folder.file("2024.fxb"));
    ASSERT_EQ(numbered.size(), kBankHead + kRecord);
    EXPECT_EQ(slice(numbered, kBankHead, numbered.size()), record("Program 1"));

    // A new bank holds the one program; loading it gives the values saved.
    const RunResult fresh = runRender(withValues({"--save-preset", folder.file("new.fxb")}));
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    const std::vector<uint8_t> one = fileBytes(folder.file("new.fxb"));
    ASSERT_EQ(one.size(), kBankHead + kRecord);
    EXPECT_EQ(slice(one, kBankHead, one.size()), record("Program 1"));
}

TEST(SavePreset, NamesWhatItSavesAndWritesStandardOutput) {
    ScratchFolder folder;
    const RunResult named = runRender(
        withValues({"--save-preset", folder.file("crunch.fxp"), "--preset-name", "Crunchy"}));
    ASSERT_EQ(named.status, 0) << named.err;
    PresetHeader h;
    h.programName = "Crunchy";
    // A single program is saved in the chunk form, 'FPCh' with the 40-byte state, whereas the
    // records inside a bank are in the parameter form that record() builds.
    EXPECT_EQ(fileBytes(folder.file("crunch.fxp")), programChunkFile(stateChunk(kValues), h));

    const RunResult unnamed = runRender(withValues({"--save-preset", folder.file("lead.fxp")}));
    ASSERT_EQ(unnamed.status, 0) << unnamed.err;
    h.programName = "lead";
    EXPECT_EQ(fileBytes(folder.file("lead.fxp")), programChunkFile(stateChunk(kValues), h))
        << "settings alone are named after the file";

    RunLimits inFolder;
    inFolder.workingFolder = folder.path();
    const RunResult piped =
        runRender({"--preset", "crunch.fxp", "--save-preset", "-", "--list"}, inFolder);
    ASSERT_EQ(piped.status, 0) << piped.err;
    const std::vector<uint8_t> crunch = fileBytes(folder.file("crunch.fxp"));
    // Built from iterators because the preset contains zero bytes. Its size field starts with one
    // right after 'CcnK', so a C string would end after four characters.
    EXPECT_EQ(piped.out, std::string(crunch.begin(), crunch.end()));
    EXPECT_NE(piped.err.find("Compres"), std::string::npos) << "the list moves to stderr";
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"crunch.fxp", "lead.fxp"}))
        << "no file called -";

    expectRefusal(runRender({"--save-preset", "-", "-o", "-", "--demo"}, inFolder), 2,
                  "would both write standard output");
    expectRefusal(runRender({"--preset-name", "x", "--list"}, inFolder), 2,
                  "--preset-name names the program --save-preset saves");
}

// Loaded as a host loads them, with a word about each.
TEST(PresetValues, OutsideZeroToOneGiveAWarning) {
    ScratchFolder folder;
    std::vector<float> values = kValues;
    values[0] = 1.5f;
    // NaN compares false with everything, so a plain test for below 0 or above 1 would let it
    // through; hence a case of its own beside 1.5.
    values[9] = std::numeric_limits<float>::quiet_NaN();
    putFileBytes(folder.file("odd.fxp"), programParametersFile(values));
    const RunResult run = runRender({"--preset", folder.file("odd.fxp"), "--list"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string prefix =
        "larkvane-render: warning: preset '" + folder.file("odd.fxp") + "': ";
    EXPECT_NE(run.err.find(prefix + "Compres is 1.5, outside 0 to 1; loaded as a host loads it, "
                                    "the plug-in holds "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(prefix + "Output is nan, outside 0 to 1"), std::string::npos) << run.err;
    // Two lines, one for each odd value: the eight others give no warning, and the listing itself
    // goes to standard output.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
}

TEST(AnalyzePreset, MeasuresThePresetAndKeepsFilesItWasNotToldToWrite) {
    ScratchFolder folder;
    RunLimits inFolder;
    inFolder.workingFolder = folder.path();
    // --analyze x.png also writes x.csv next to the picture, so this file stands in its way.
    putFileBytes(folder.file("x.csv"), {'m', 'i', 'n', 'e'});
    const RunResult kept =
        runRender({"--analyze", "x.png", "--preset", kPresets + "/heavy-and-bright.fxp"}, inFolder);
    expectRefusal(kept, 1, "will not write 'x.csv' beside the picture");
    // The refusal comes before anything is written: there is no picture and no settings file
    // either.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"x.csv"});

    // The lowest rate measures fastest; the preset's values do not depend on it.
    const RunResult measured =
        runRender({"--analyze", "x.png", "--preset", kPresets + "/heavy-and-bright.fxp", "--force",
                   "--rate", "8000"},
                  inFolder);
    ASSERT_EQ(measured.status, 0) << measured.err;
    const std::vector<uint8_t> settings = fileBytes(folder.file("x.settings.csv"));
    const std::string text(settings.begin(), settings.end());
    // The settings column contains commas, so it is quoted as one CSV field. It shows the short
    // 0.9, while the value column gives the float in full.
    EXPECT_NE(text.find("\"Compres=0.9,HSpeakr=1,LSpeakr=0.6,Speed=0.3\",Compres,0.899999976"),
              std::string::npos)
        << text.substr(0, 300);
}

} // namespace
} // namespace tooltest
