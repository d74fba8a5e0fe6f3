// The renderer hosting plug-ins that misbehave: each ends with a sane result or one clear line
// and status 1, never with a write past a buffer or a hang. Under the sanitizers an overrun
// would end the child with a report instead.

#include "ToolHarness.h"
#include "tools/host/ModuleLocation.h"
#include "vst/Larkvane.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sndfile.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tooltest {
namespace {

std::string hostileModule(const std::string& name) {
    return std::string(LARKVANE_HOSTILE_FOLDER) + "/hostile-" + name + ".so";
}

std::string fullPathOf(const std::string& path) {
    char resolved[PATH_MAX + 1] = {};
    return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// What one request gives: status 0, or status 1 with `message` in the error line.
struct Outcome {
    int status;
    const char* message;
};
constexpr Outcome kFine = {0, ""};

struct HostileCase {
    const char* module;
    Outcome list;
    Outcome render;
    Outcome analyze;
    Outcome savePreset;
};

// The case's name in test listings rather than its bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.module;
}

const HostileCase kCases[] = {
    // Texts of 600 characters where 8 to 64 fit: cut to the limit, nothing else goes wrong.
    {"overlong-texts", kFine, kFine, kFine, kFine},
    // The list shows what getParameter says; audio that is not a number is refused.
    {"nan",
     kFine,
     {1, "gave an output sample that is not a number"},
     {1, "gave an output sample that is not a number"},
     kFine},
    {"billion-parameters",
     {1, "claims 1000000000 parameters"},
     {1, "claims 1000000000 parameters"},
     {1, "claims 1000000000 parameters"},
     {1, "claims 1000000000 parameters"}},
    {"negative-parameters",
     {1, "claims -1 parameters"},
     {1, "claims -1 parameters"},
     {1, "claims -1 parameters"},
     {1, "claims -1 parameters"}},
    {"huge-programs",
     {1, "claims 1073741824 programs"},
     {1, "claims 1073741824 programs"},
     {1, "claims 1073741824 programs"},
     {1, "claims 1073741824 programs"}},
    {"huge-inputs",
     {1, "claims 1073741824 inputs"},
     {1, "claims 1073741824 inputs"},
     {1, "claims 1073741824 inputs"},
     {1, "claims 1073741824 inputs"}},
    {"negative-outputs",
     {1, "claims -2 outputs"},
     {1, "claims -2 outputs"},
     {1, "claims -2 outputs"},
     {1, "claims -2 outputs"}},
    {"eight-channels",
     {1, "is not a stereo effect (inputs 8, outputs 8)"},
     {1, "is not a stereo effect (inputs 8, outputs 8)"},
     {1, "is not a stereo effect (inputs 8, outputs 8)"},
     {1, "is not a stereo effect (inputs 8, outputs 8)"}},
    // Only saving a preset asks for the chunk.
    {"huge-chunk", kFine, kFine, kFine, {1, "claims a chunk of 1099511627776 bytes"}},
    {"negative-chunk", kFine, kFine, kFine, {1, "claims a chunk of -40 bytes"}},
    {"no-instance",
     {1, "did not create a plug-in instance"},
     {1, "did not create a plug-in instance"},
     {1, "did not create a plug-in instance"},
     {1, "did not create a plug-in instance"}},
    // 4100 characters: into the guard bytes behind the buffer. Rendering reads no text but the
    // parameter names --set looks in.
    {"runaway-text",
     {1, "wrote past a 4096-byte text"},
     {1, "wrote past a 4096-byte text"},
     {1, "wrote past a 4096-byte text"},
     {1, "wrote past a 4096-byte text"}},
    {"no-magic",
     {1, "its descriptor lacks the VST magic"},
     {1, "its descriptor lacks the VST magic"},
     {1, "its descriptor lacks the VST magic"},
     {1, "its descriptor lacks the VST magic"}},
    {"no-process",
     {1, "its descriptor lacks a function every host calls"},
     {1, "its descriptor lacks a function every host calls"},
     {1, "its descriptor lacks a function every host calls"},
     {1, "its descriptor lacks a function every host calls"}},
};

class HostilePlugin : public ::testing::TestWithParam<HostileCase> {
  protected:
    void SetUp() override {
        module = hostileModule(GetParam().module);
        ASSERT_EQ(access(module.c_str(), R_OK), 0) << module;
        writeAudio(folder.file("in.wav"),
                   testTone(2, 8000, 0.25, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    }

    // The outcome, and for a refusal one line with the program's prefix that names the module.
    void expectOutcome(const RunResult& run, const Outcome& expected) const {
        EXPECT_EQ(run.status, expected.status) << run.err;
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
        if (expected.status == 0) {
            return;
        }
        expectRefusal(run, expected.status, expected.message);
        EXPECT_NE(run.err.find(module), std::string::npos) << run.err;
    }

    ScratchFolder folder;
    std::string module;
};

TEST_P(HostilePlugin, ListShowsTextsCutToTheLimitOrRefuses) {
    const RunResult run = runRender({"--plugin", module, "--list"});
    expectOutcome(run, GetParam().list);
    if (run.status != 0) {
        return;
    }
    EXPECT_NE(run.out.find("module " + fullPathOf(module) + "\n"), std::string::npos) << run.out;
    // 600 characters offered, 8 shown.
    EXPECT_NE(run.out.find(" 0  Gainstag  "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" 2  Mixbalan  "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Gainstage"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("--"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  12345678\n"), std::string::npos) << run.out;
    const bool nan = std::string(GetParam().module) == "nan";
    EXPECT_NE(run.out.find(nan ? "  nan " : "  0.25 "), std::string::npos) << run.out;
}

TEST_P(HostilePlugin, RenderGivesSaneAudioOrRefusesAndLeavesNoFile) {
    const RunResult run = runRender({"--plugin", module, "--set", "toneshap=0.5",
                                     folder.file("in.wav"), "-o", folder.file("out.wav")});
    expectOutcome(run, GetParam().render);
    if (run.status != 0) {
        EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"});
        return;
    }
    EXPECT_NE(run.err.find("module " + fullPathOf(module)), std::string::npos) << run.err;
    // The plug-in halves its input.
    const Audio in = readAudio(folder.file("in.wav"));
    const Audio out = readAudio(folder.file("out.wav"));
    ASSERT_EQ(out.samples.size(), in.samples.size());
    for (std::size_t i = 0; i < in.samples.size(); i += 97) {
        EXPECT_NEAR(out.samples[i], in.samples[i] / 2, 1.0 / 32768) << "sample " << i;
    }
}

TEST_P(HostilePlugin, AnalysisMeasuresOrRefuses) {
    const std::string picture = folder.file("hostile.svg");
    const RunResult run =
        runRender({"--plugin", module, "--analyze", picture, "--rate", "8000", "--quiet"});
    expectOutcome(run, GetParam().analyze);
    if (run.status == 0) {
        std::ifstream settings(folder.file("hostile.settings.csv"));
        std::string text((std::istreambuf_iterator<char>(settings)), {});
        EXPECT_NE(text.find("Gainstag"), std::string::npos) << text;
        EXPECT_EQ(text.find("Gainstage"), std::string::npos) << text;
    }
}

TEST_P(HostilePlugin, SavedPresetOrRefusal) {
    const RunResult run =
        runRender({"--plugin", module, "--save-preset", folder.file("saved.fxp")});
    expectOutcome(run, GetParam().savePreset);
    if (run.status == 0) {
        // The program name travels cut to the 24 characters a preset holds.
        const std::vector<uint8_t> bytes = fileBytes(folder.file("saved.fxp"));
        ASSERT_GE(bytes.size(), 56u);
        EXPECT_EQ(std::string(bytes.begin() + 28, bytes.begin() + 52), "A program name longer th");
    } else {
        EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostilePlugin, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             std::string name = info.param.module;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A copy of the renderer in a folder of its own, with a home and VST_PATH there too, so what
// it finds is up to the test alone (the system folders excepted).
struct LoneRenderer {
    LoneRenderer() {
        mkdir(folder.file("bin").c_str(), 0755);
        mkdir(folder.file("home").c_str(), 0755);
        const std::string copy = "cp '" + std::string(LARKVANE_RENDER_PATH) + "' '" +
                                 folder.file("bin/larkvane-render") + "'";
        if (std::system(copy.c_str()) != 0) {
            throw std::runtime_error("cannot copy the renderer");
        }
        limits.program = folder.file("bin/larkvane-render");
        limits.environment = {"HOME=" + folder.file("home"),
                              "VST_PATH=" + folder.file("one") + ":" + folder.file("two")};
    }
    ScratchFolder folder;
    RunLimits limits;
};

bool installedSystemWide() {
    return access("/usr/local/lib/vst/larkvane.so", F_OK) == 0 ||
           access("/usr/lib/vst/larkvane.so", F_OK) == 0;
}

TEST(ModuleSearch, NoneFoundNamesEveryFolderSearched) {
    if (installedSystemWide()) {
        GTEST_SKIP() << "a system-wide larkvane.so would be found";
    }
    LoneRenderer lone;
    const RunResult run = runRender({"--list"}, lone.limits);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    const ScratchFolder& f = lone.folder;
    std::size_t at = 0;
    for (const std::string& folder :
         {f.file("bin/"), f.file("bin/../lib/vst/"), f.file("one/"), f.file("two/"),
          f.file("home/.vst/"), std::string("/usr/local/lib/vst/"), std::string("/usr/lib/vst/")}) {
        const std::size_t found = run.err.find(folder, at);
        EXPECT_NE(found, std::string::npos) << folder << " in order, in " << run.err;
        at = found == std::string::npos ? at : found + folder.size();
    }
}

// The copy in the user's folder is found, and the tool says so.
TEST(ModuleSearch, TheModuleFoundIsNamed) {
    if (installedSystemWide()) {
        GTEST_SKIP() << "a system-wide larkvane.so would be found first";
    }
    LoneRenderer lone;
    const ScratchFolder& f = lone.folder;
    mkdir(f.file("home/.vst").c_str(), 0755);
    putFileBytes(f.file("home/.vst/larkvane.so"), fileBytes(modulePath()));
    const RunResult run = runRender({"--list"}, lone.limits);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("module " + fullPathOf(f.file("home/.vst/larkvane.so")) + "\n", 0), 0u)
        << run.out;
}

// A larkvane.so that is another plug-in is not used unnoticed; named with --plugin, it is.
TEST(ModuleSearch, AModuleThatIsNotLarkvaneIsRefusedUnlessNamed) {
    if (installedSystemWide()) {
        GTEST_SKIP() << "a system-wide larkvane.so would be found first";
    }
    LoneRenderer lone;
    const ScratchFolder& f = lone.folder;
    mkdir(f.file("home/.vst").c_str(), 0755);
    const std::string found = f.file("home/.vst/larkvane.so");
    putFileBytes(found, fileBytes(hostileModule("overlong-texts")));
    const RunResult refused = runRender({"--list"}, lone.limits);
    expectRefusal(refused, 1,
                  "module '" + fullPathOf(found) + "' is not Larkvane: its ID is 'hstl'");
    EXPECT_NE(refused.err.find("--plugin"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");

    const RunResult named = runRender({"--list", "--plugin", found}, lone.limits);
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find("Gainstag"), std::string::npos) << named.out;
}

// --analyze loads what rendering loads: a foreign module found under our name is refused; named
// with --plugin, it is measured with every parameter and none of Larkvane's figures.
TEST(ModuleSearch, AnalyzeMeasuresAForeignModuleOnlyWhenNamedAndWithoutOurFigures) {
    if (installedSystemWide()) {
        GTEST_SKIP() << "a system-wide larkvane.so would be found first";
    }
    LoneRenderer lone;
    const ScratchFolder& f = lone.folder;
    mkdir(f.file("home/.vst").c_str(), 0755);
    const std::string found = f.file("home/.vst/larkvane.so");
    putFileBytes(found, fileBytes(hostileModule("twelve-parameters")));
    const RunResult refused = runRender({"--analyze", f.file("found.png")}, lone.limits);
    expectRefusal(refused, 1, "module '" + fullPathOf(found) + "' is not Larkvane");
    EXPECT_EQ(namesIn(f.path()), (std::vector<std::string>{"bin", "home"}));

    const RunResult named = runRender({"--plugin", found, "--analyze", f.file("named.png"),
                                       "--rate", "8000", "--set", "11=0.125"},
                                      lone.limits);
    ASSERT_EQ(named.status, 0) << named.err;
    const std::vector<uint8_t> bytes = fileBytes(f.file("named.settings.csv"));
    const std::string settings(bytes.begin(), bytes.end());
    EXPECT_EQ(std::count(settings.begin(), settings.end(), '\n'), 1 + 12) << settings;
    // The twelfth parameter, past the ten Larkvane has, is set and listed.
    EXPECT_NE(settings.find("\n1,Mixbalan=0.125,Mixbalan,0.125,"), std::string::npos) << settings;
    for (const char* figure : {"stages", "threshold", "poles", "sample_rate"}) {
        EXPECT_EQ(settings.find(figure), std::string::npos) << figure << " in " << settings;
    }
}

// Names cut to 8 characters collide: --list says which, a shared name is refused, and an
// index sets one of them.
TEST(ForeignNames, ThatCollideAreListedAndSetByIndex) {
    const std::string module = hostileModule("same-names");
    const RunResult list = runRender({"--plugin", module, "--list"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("'Gainstag' names parameters 0 and 3: set one by its index (--set "
                            "0=VALUE)\n"),
              std::string::npos)
        << list.out;

    const RunResult shared = runRender({"--plugin", module, "--list", "--set", "gainstag=0.1"});
    expectRefusal(shared, 2,
                  "--set 'gainstag=0.1': 2 parameters are called 'gainstag' (0 and 3); set "
                  "one by its index, as 0=0.1");

    const RunResult byIndex = runRender({"--plugin", module, "--list", "--set", "3=0.125,1=1"});
    ASSERT_EQ(byIndex.status, 0) << byIndex.err;
    EXPECT_NE(byIndex.out.find(" 3  Gainstag  0.125 "), std::string::npos) << byIndex.out;
    EXPECT_NE(byIndex.out.find(" 1  Toneshap  1 "), std::string::npos) << byIndex.out;
    EXPECT_NE(byIndex.out.find(" 0  Gainstag  0.25 "), std::string::npos) << byIndex.out;

    const RunResult pastTheEnd = runRender({"--plugin", module, "--list", "--set", "6=0.5"});
    expectRefusal(pastTheEnd, 2, "--set '6=0.5': index out of range 0\u20135");
}

} // namespace
} // namespace tooltest
