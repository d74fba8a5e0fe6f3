// Every renderer command that --help, the README and the guide's pages in docs/ show, run as a
// user types it (through the shell, from a folder holding the files it names) and held to what
// its text promises.

#include "GuidePages.h"
#include "ToolHarness.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sndfile.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tooltest {
namespace {

struct DocumentedCommand {
    const char* name;
    const char* command;             // as printed, comments and surrounding blanks removed
    std::vector<const char*> writes; // files it must leave, relative to the folder it runs in
    const char* standardOutput;      // what standard output must start with ("" anything)
    int status = 0;                  // a command shown as refused: its status, with a message
};

// The case's name in test listings rather than its bytes.
using larkvane::test::operator<<;

const DocumentedCommand kCommands[] = {
    // --help
    {"HelpDemo", "larkvane-render", {"larkvane-demo.wav"}, ""},
    {"HelpBeside", "larkvane-render guitar.wav", {"guitar-larkvane.wav"}, ""},
    {"HelpSetTail",
     "larkvane-render --set compres=0.9,output=0.5 --tail 2 guitar.flac -o amp.wav",
     {"amp.wav"},
     ""},
    {"HelpPresetDouble",
     "larkvane-render --preset crunch.fxp --double --bits float guitar.wav",
     {"guitar-larkvane.wav"},
     ""},
    {"HelpList", "larkvane-render --list --set sub=0.6", {}, "module "},
    {"HelpBankToProgram",
     "larkvane-render --preset crunch.fxb --save-preset crunch.fxp",
     {"crunch.fxp"},
     ""},
    {"Pipe", "sox take.flac -t wav - | larkvane-render - -o - | aplay", {}, "RIFF"},
    {"HelpBankProgram",
     "larkvane-render --preset larkvane-factory.fxb --program \"heavy and bright\" riff.wav",
     {"riff-larkvane.wav"},
     ""},
    {"HelpFactoryByName",
     "larkvane-render --preset \"clean and dark\" --set sub=0.6 --save-preset mine.fxb",
     {"mine.fxb"},
     ""},
    {"HelpDitherNormalize",
     "larkvane-render --bits 16 --dither tpdf --normalize -1 guitar.wav -o cd.wav",
     {"cd.wav"},
     ""},
    {"HelpBatch",
     "larkvane-render -j 4 takes/*.wav -o rendered/",
     {"rendered/take1.wav", "rendered/take2.wav"},
     ""},
    // README and the guide
    {"GuideDemo", "build/larkvane-render", {"larkvane-demo.wav"}, ""},
    {"GuideBeside", "build/larkvane-render guitar.wav", {"guitar-larkvane.wav"}, ""},
    {"GuideSetTail",
     "build/larkvane-render --set compres=0.9,output=0.5 --tail 2 guitar.flac -o amp.wav",
     {"amp.wav"},
     ""},
    {"GuideList", "build/larkvane-render --list", {}, "module "},
    {"GuideHelp", "build/larkvane-render --help", {}, "Renders an audio file"},
    {"GuideToSsh",
     "larkvane-render guitar.wav -o - --format flac | ssh studio 'cat > amp.flac'",
     {},
     "fLaC"},
    {"GuideFactoryProgram",
     "build/larkvane-render --preset presets/clean-and-dark.fxp guitar.wav",
     {"guitar-larkvane.wav"},
     ""},
    {"GuideFactoryBank",
     "build/larkvane-render --preset presets/larkvane-factory.fxb --program \"heavy and bright\" "
     "guitar.wav",
     {"guitar-larkvane.wav"},
     ""},
    {"GuidePreroll",
     "build/larkvane-render --preroll 92912 --set compres=0.7 guitar.wav -o as-in-ardour.wav",
     {"as-in-ardour.wav"},
     ""},
    {"GuideBatch",
     "build/larkvane-render -j 4 --set compres=0.7 takes/*.wav -o rendered/",
     {"rendered/take1.wav", "rendered/take2.wav"},
     ""},
    {"GuideAnalyze",
     "larkvane-render --analyze default.png",
     {"default.png", "default.csv", "default.settings.csv"},
     ""},
    {"GuideAnalyzeRate",
     "larkvane-render --analyze dark.png --set hspeakr=0.3 --rate 48000",
     {"dark.png", "dark.csv", "dark.settings.csv"},
     ""},
    {"GuidePrerollAsInArdour",
     "larkvane-render --preroll 92912 --set compres=0.7 guitar.wav -o as-in-ardour.wav",
     {"as-in-ardour.wav"},
     ""},
    {"GuideDemoWhateverStdin", "larkvane-render --demo", {"larkvane-demo.wav"}, ""},
    {"GuidePipeNamed", "sox g.flac -t wav - | larkvane-render - -q -o out.wav", {"out.wav"}, ""},
    {"GuidePipeUnnamed", "sox g.flac -t wav - | larkvane-render -q -o out.wav", {}, "", 2},
    {"GuideOversample2", "larkvane-render --oversample 2 guitar.wav -o amp.wav", {"amp.wav"}, ""},
    {"GuideOversample4Rate",
     "larkvane-render --oversample 4 --rate 48000 --bits float take.flac -o take-48k.wav",
     {"take-48k.wav"},
     ""},
    {"GuideRate", "larkvane-render --rate 96000 riff.wav -o riff-96k.wav", {"riff-96k.wav"}, ""},
    {"GuideAnalyzeCompare",
     "larkvane-render --analyze cmp.png --compare \"\" --compare \"compres=0.2,output=0.5\" "
     "--compare hspeakr=0.2",
     {"cmp.png", "cmp.csv", "cmp.settings.csv"},
     ""},
};

std::vector<std::string> pipelineStages(const std::string& command) {
    std::vector<std::string> stages;
    std::size_t start = 0;
    for (std::size_t bar; (bar = command.find(" | ", start)) != std::string::npos;
         start = bar + 3) {
        stages.push_back(command.substr(start, bar - start));
    }
    stages.push_back(command.substr(start));
    return stages;
}

bool isRenderStage(const std::string& stage) {
    const std::string first = stage.substr(0, stage.find(' '));
    return first == "larkvane-render" || first == "build/larkvane-render";
}

bool runsTheRenderer(const std::string& command) {
    const std::vector<std::string> stages = pipelineStages(command);
    return std::any_of(stages.begin(), stages.end(), isRenderStage);
}

// The example lines of --help: indented by two, their explanations by six.
std::set<std::string> helpCommands() {
    const RunResult help = runRender({"--help"});
    std::set<std::string> out;
    std::istringstream lines(help.out.substr(help.out.find("Examples:")));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) == 0 && line.rfind("   ", 0) != 0 &&
            runsTheRenderer(collapsed(line))) {
            out.insert(collapsed(line));
        }
    }
    return out;
}

// Each command shown, with the page that shows it; those that state figures about their output
// are the figure test's.
std::map<std::string, std::string> documentedCommands() {
    std::map<std::string, std::string> out;
    for (const GuideCodeLine& line : guideCodeLines()) {
        if (runsTheRenderer(line.command) && !statesFigures(line)) {
            out.emplace(line.command, line.page);
        }
    }
    return out;
}

TEST(DocumentedCommands, EveryOneShownHasItsRowAndEveryRowIsShown) {
    std::map<std::string, std::string> shown;
    for (const std::string& command : helpCommands()) {
        shown.emplace(command, "--help");
    }
    const std::map<std::string, std::string> pages = documentedCommands();
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(pages.empty());
    shown.insert(pages.begin(), pages.end());
    std::set<std::string> rows;
    for (const DocumentedCommand& c : kCommands) {
        rows.insert(c.command);
    }
    for (const auto& [command, where] : shown) {
        EXPECT_EQ(rows.count(command), 1u)
            << "shown in " << where << " but not run here: " << command;
    }
    for (const std::string& row : rows) {
        EXPECT_EQ(shown.count(row), 1u) << "run here but no longer shown: " << row;
    }
}

// Run from the build, --help ends with the guide's page on rendering, which is there.
TEST(DocumentedCommands, HelpEndsWithTheGuidePage) {
    const RunResult help = runRender({"--help"});
    std::string text = help.out;
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const std::string last = text.substr(text.rfind('\n') + 1);
    EXPECT_EQ(last.rfind("Full guide: docs/rendering.md ", 0), 0u) << last;
    EXPECT_TRUE(std::filesystem::exists(LARKVANE_SOURCE_DIR "/docs/rendering.md"));
}

// What the commands name: short takes, the factory presets under the names the examples use,
// the renderer by name and as build/larkvane-render, and the folder the batch examples write
// into (-o names one that exists).
void layOutUsersFolder(const ScratchFolder& f) {
    const std::string renderFolder = [] {
        const std::string path = LARKVANE_RENDER_PATH;
        return path.substr(0, path.rfind('/'));
    }();
    const std::string presets = LARKVANE_SOURCE_DIR "/presets";
    for (const char* folder : {"bin", "build", "takes", "rendered"}) {
        mkdir(f.file(folder).c_str(), 0755);
    }
    const std::string links[][2] = {
        {LARKVANE_RENDER_PATH, "bin/larkvane-render"},
        {LARKVANE_RENDER_PATH, "build/larkvane-render"},
        {LARKVANE_MODULE_PATH, "build/larkvane.so"},
        {presets, "presets"},
    };
    for (const auto& link : links) {
        ASSERT_EQ(symlink(link[0].c_str(), f.file(link[1]).c_str()), 0) << link[1];
    }
    // The factory presets where the tool finds them by name (HOME is this folder).
    std::string folder = f.path();
    for (const char* part : {"/.local", "/share", "/larkvane"}) {
        folder += part;
        mkdir(folder.c_str(), 0755);
    }
    ASSERT_EQ(symlink(presets.c_str(), (folder + "/presets").c_str()), 0);
    const int pcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    writeAudio(f.file("guitar.wav"), testTone(2, 44100, 0.5, pcm16));
    writeAudio(f.file("guitar.flac"), testTone(1, 48000, 0.5, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    writeAudio(f.file("riff.wav"), testTone(1, 44100, 0.5, pcm16));
    writeAudio(f.file("take.flac"), testTone(2, 44100, 0.3, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    writeAudio(f.file("takes/take1.wav"), testTone(2, 44100, 0.3, pcm16));
    writeAudio(f.file("takes/take2.wav"), testTone(1, 44100, 0.4, pcm16));
    putFileBytes(f.file("crunch.fxp"), fileBytes(presets + "/heavy-and-bright.fxp"));
    putFileBytes(f.file("crunch.fxb"), fileBytes(presets + "/larkvane-factory.fxb"));
    putFileBytes(f.file("larkvane-factory.fxb"), fileBytes(presets + "/larkvane-factory.fxb"));
}

class DocumentedCommandRun : public ::testing::TestWithParam<DocumentedCommand> {};

// Only the renderer's own stage of a pipeline runs; a stage before it is stood in for by a WAV
// file on standard input, and its standard output is kept for the check.
TEST_P(DocumentedCommandRun, DoesWhatItsTextSays) {
    const DocumentedCommand& c = GetParam();
    ScratchFolder f;
    layOutUsersFolder(f);
    for (const char* name : c.writes) {
        unlink(f.file(name).c_str());
    }
    const std::vector<std::string> stages = pipelineStages(c.command);
    const auto stage = std::find_if(stages.begin(), stages.end(), isRenderStage);
    RunLimits limits;
    limits.program = "/bin/sh";
    limits.workingFolder = f.path();
    limits.environment = {"PATH=" + f.file("bin") + ":/usr/bin:/bin", "HOME=" + f.path()};
    const std::vector<uint8_t> take = fileBytes(f.file("guitar.wav"));
    // A command that starts a pipeline is typed at a terminal: its standard input carries
    // nothing.
    if (stage != stages.begin()) {
        limits.standardInput = std::string(take.begin(), take.end());
    }
    const RunResult run = runRender({"-c", *stage}, limits);

    EXPECT_EQ(run.status, c.status) << *stage << "\n" << run.err;
    EXPECT_EQ(run.err.find("larkvane-render: ") == std::string::npos, c.status == 0) << run.err;
    EXPECT_EQ(run.out.rfind(c.standardOutput, 0), 0u) << run.out.substr(0, 200);
    for (const char* name : c.writes) {
        const std::string path = f.file(name);
        struct stat s {};
        ASSERT_EQ(stat(path.c_str(), &s), 0) << name << " not written";
        EXPECT_GT(s.st_size, 0) << name;
        const std::string file = name;
        const std::string extension = file.substr(file.rfind('.') + 1);
        if (extension == "wav" || extension == "flac") {
            const Audio audio = readAudio(path);
            EXPECT_EQ(audio.channels, 2) << name;
            EXPECT_GT(audio.frames(), 0) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shown, DocumentedCommandRun, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tooltest
