// The figures the README and the guide's pages state about what a reader can run: a code line
// whose comment gives its output's peak, RMS level, length or rate ("# peak −1.3 dBFS") is run as
// typed, after the lines above it in its code block that state nothing (those that make its
// input), and its output measured, so a page cannot keep a figure the command no longer gives.

#include "GuidePages.h"
#include "ToolHarness.h"

#include "tools/render/SampleConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <regex>
#include <set>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tooltest {
namespace {

struct FigureLine {
    GuideCodeLine line;
    std::vector<std::string> before; // the commands that make its input
};

void PrintTo(const FigureLine& f, std::ostream* os) {
    PrintTo(f.line, os);
}

std::vector<FigureLine> figureLines() {
    std::vector<FigureLine> out;
    std::vector<std::string> before;
    int block = -1;
    for (const GuideCodeLine& line : guideCodeLines()) {
        if (line.block != block) {
            block = line.block;
            before.clear();
        }
        if (statesFigures(line)) {
            out.push_back({line, before});
        } else {
            before.push_back(line.command);
        }
    }
    return out;
}

struct StatedFigure {
    std::string what; // "peak", "RMS", "s", "kHz" or "bit"
    double value;
    int decimals;
    std::string text;
};

// The figures of a comment: "peak −1.3 dBFS", "RMS −14.8 dB", "8.01 s", "48 kHz", "24-bit".
std::vector<StatedFigure> statedFigures(const std::string& comment) {
    static const std::regex level("(peak|RMS) (\\+|\u2212|-)?([0-9]+(\\.[0-9]+)?) dB");
    static const std::regex unit("(^|[ (,:])([0-9]+(\\.[0-9]+)?)[ -](s|kHz|bit)\\b");
    std::vector<StatedFigure> out;
    for (std::sregex_iterator m(comment.begin(), comment.end(), level), end; m != end; ++m) {
        const double magnitude = std::stod((*m)[3]);
        const bool negative = (*m)[2].matched && (*m)[2] != "+";
        out.push_back({(*m)[1], negative ? -magnitude : magnitude,
                       static_cast<int>((*m)[4].length()) - ((*m)[4].matched ? 1 : 0), m->str()});
    }
    for (std::sregex_iterator m(comment.begin(), comment.end(), unit), end; m != end; ++m) {
        out.push_back({(*m)[4], std::stod((*m)[2]),
                       static_cast<int>((*m)[3].length()) - ((*m)[3].matched ? 1 : 0),
                       m->str().substr((*m)[1].length())});
    }
    return out;
}

double measured(const std::string& what, const Audio& audio) {
    double peak = 0.0, energy = 0.0;
    for (const double v : audio.samples) {
        peak = std::max(peak, std::fabs(v));
        energy += v * v;
    }
    if (what == "peak") {
        return 20.0 * std::log10(peak);
    }
    if (what == "RMS") {
        return 10.0 * std::log10(energy / static_cast<double>(audio.samples.size()));
    }
    if (what == "s") {
        return static_cast<double>(audio.frames()) / audio.sampleRate;
    }
    if (what == "bit") {
        // 0 for floats: the page says "float".
        return larkvane::render::integerBits(audio.format & SF_FORMAT_SUBMASK);
    }
    return audio.sampleRate / 1000.0;
}

// The file the command writes: its -o, else the demo's name.
std::string outputOf(const std::string& command) {
    static const std::regex output("(^| )-o ([^ ]+)");
    std::smatch m;
    return std::regex_search(command, m, output) ? m[2].str() : "larkvane-demo.wav";
}

class GuideFigure : public ::testing::TestWithParam<FigureLine> {};

TEST_P(GuideFigure, IsWhatTheCommandGives) {
    const GuideCodeLine& line = GetParam().line;
    const std::vector<StatedFigure> figures = statedFigures(line.comment);
    ASSERT_FALSE(figures.empty()) << line.comment;
    ScratchFolder f;
    mkdir(f.file("bin").c_str(), 0755);
    mkdir(f.file("build").c_str(), 0755);
    ASSERT_EQ(symlink(LARKVANE_RENDER_PATH, f.file("bin/larkvane-render").c_str()), 0);
    ASSERT_EQ(symlink(LARKVANE_RENDER_PATH, f.file("build/larkvane-render").c_str()), 0);
    RunLimits limits;
    limits.program = "/bin/sh";
    limits.workingFolder = f.path();
    limits.environment = {"PATH=" + f.file("bin") + ":/usr/bin:/bin", "HOME=" + f.path()};
    std::string commands;
    for (const std::string& command : GetParam().before) {
        commands += command + " && ";
    }
    const RunResult run = runRender({"-c", commands + line.command}, limits);
    ASSERT_EQ(run.status, 0) << run.err;
    const Audio audio = readAudio(f.file(outputOf(line.command)));
    for (const StatedFigure& figure : figures) {
        const double scale = std::pow(10.0, figure.decimals);
        const double value = measured(figure.what, audio);
        EXPECT_EQ(std::round(value * scale), std::round(figure.value * scale))
            << "the page says " << figure.text << "; the command gives " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Stated, GuideFigure, ::testing::ValuesIn(figureLines()),
                         [](const auto& info) {
                             const std::string& page = info.param.line.page;
                             std::string name =
                                 page.substr(0, page.find('.')) + "_" + std::to_string(info.index);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The pages whose demo figures used to be stated without their command state them with it.
TEST(GuideFigures, AreStatedWithTheirCommands) {
    std::set<std::string> pages;
    for (const FigureLine& f : figureLines()) {
        pages.insert(f.line.page);
    }
    EXPECT_EQ(pages.count("rendering.md"), 1u);
    EXPECT_EQ(pages.count("sound.md"), 1u);
}

} // namespace
} // namespace tooltest
