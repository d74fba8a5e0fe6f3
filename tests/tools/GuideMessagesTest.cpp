// The messages the rendering page quotes, each provoked as the page describes and compared with
// what the tool prints: the page's words are read from the page, so a message that changes
// fails here until the page says what the tool says now.

#include "GuidePages.h"
#include "PresetBytes.h"
#include "ToolHarness.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <limits>
#include <ostream>
#include <regex>
#include <sndfile.h>
#include <sstream>
#include <sys/stat.h>

namespace tooltest {
namespace {

// The code line of the rendering page that starts with `start`, else its first span in
// backquotes that does; empty when the page has neither.
std::string pageQuote(const std::string& start) {
    // Code lines are tried first and come back whole, already stripped of any comment after " #",
    // so a message shown in a code block wins over the same words in running text.
    for (const GuideCodeLine& line : guideCodeLines()) {
        if (line.page == "rendering.md" && line.command.rfind(start, 0) == 0) {
            return line.command;
        }
    }
    // Collapsing first lets a span that the page wraps over two lines match the tool's single
    // line, with one blank where the break was.
    const std::string text = collapsed(pageText("docs/rendering.md"));
    static const std::regex span("`([^`]+)`");
    for (std::sregex_iterator m(text.begin(), text.end(), span), end; m != end; ++m) {
        if ((*m)[1].str().rfind(start, 0) == 0) {
            return (*m)[1];
        }
    }
    return "";
}

// `folder` is a plain prefix, with no slash added: "out/" writes out/take1.wav into a folder the
// caller has made, while "out-" writes out-take1.wav beside the inputs. Every take is made from
// the same tone arguments, which the interruption test relies on when it compares take3.wav with
// take1.wav.
void writeTakes(const ScratchFolder& f, int count, const std::string& folder = "") {
    for (int i = 1; i <= count; ++i) {
        writeAudio(f.file(folder + "take" + std::to_string(i) + ".wav"),
                   testTone(2, 44100, 0.01, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    }
}

std::vector<std::string> takeArgs(int count) {
    std::vector<std::string> args;
    for (int i = 1; i <= count; ++i) {
        args.push_back("take" + std::to_string(i) + ".wav");
    }
    return args;
}

// One quoted message and how to provoke it. The test calls `situation` on a fresh scratch folder,
// where it writes the files the command needs and returns the arguments; `status` is the exit
// status expected along with the message.
struct QuotedMessage {
    const char* name;
    const char* start; // how the page's quote begins
    std::function<std::vector<std::string>(const ScratchFolder&)> situation; // files, then args
    int status;
};

using larkvane::test::operator<<;

const QuotedMessage kMessages[] = {
    {"PresetValueOutsideZeroToOne", "larkvane-render: warning: preset 'odd.fxp':",
     [](const ScratchFolder& f) {
         std::vector<float> values(larkvane::kParameterCount, 0.5f);
         values[0] = 1.5f;
         putFileBytes(f.file("odd.fxp"), programParametersFile(values));
         return std::vector<std::string>{"--preset", "odd.fxp", "--list"};
     },
     0},
    {"NotANumber", "--tail: 'nan'",
     [](const ScratchFolder&) {
         return std::vector<std::string>{"--tail", "nan", "--demo", "-o", "x.wav"};
     },
     2},
    {"FolderWithoutSlash", "-o 'out' is a folder",
     [](const ScratchFolder& f) {
         mkdir(f.file("out").c_str(), 0755);
         writeTakes(f, 1);
         return std::vector<std::string>{"take1.wav", "-o", "out"};
     },
     2},
    {"FailedFilesInABatch", "larkvane-render: 2 of 16 files failed",
     [](const ScratchFolder& f) {
         mkdir(f.file("out").c_str(), 0755);
         writeTakes(f, 16);
         // These replace two of the sixteen good takes, one with a bare four-byte RIFF tag and one
         // with three bytes of text, which gives the 2 of 16 in the quote. They must come after
         // writeTakes, or it would put good files back.
         putFileBytes(f.file("take3.wav"), {'R', 'I', 'F', 'F'});
         putFileBytes(f.file("take9.wav"), {'n', 'o', 't'});
         std::vector<std::string> args = takeArgs(16);
         args.insert(args.end(), {"-q", "-o", "out/"});
         return args;
     },
     1},
    {"KeptInABatch", "5 files rendered, 2 kept",
     [](const ScratchFolder& f) {
         mkdir(f.file("out").c_str(), 0755);
         writeTakes(f, 7);
         // Outputs for take1 and take2 are there beforehand, so with -n those 2 are kept and 7 - 2
         // = 5 are rendered.
         writeTakes(f, 2, "out/");
         std::vector<std::string> args = takeArgs(7);
         args.insert(args.end(), {"-n", "-o", "out/"});
         return args;
     },
     0},
    {"KeptFile", "kept the existing file",
     [](const ScratchFolder& f) {
         writeTakes(f, 1);
         writeTakes(f, 1, "out-");
         return std::vector<std::string>{"-n", "take1.wav", "-o", "out-take1.wav"};
     },
     0},
    {"AnalysisIntoAMissingFolder", "cannot write '/nonexistent/x.png'",
     [](const ScratchFolder&) {
         return std::vector<std::string>{"--analyze", "/nonexistent/x.png"};
     },
     1},
    {"IndexOutOfRange", "larkvane-render: --set '10=0.5'",
     [](const ScratchFolder&) {
         // Larkvane's ten parameters have the indexes 0 to 9, so 10 is the first one out of range.
         return std::vector<std::string>{"--set", "10=0.5", "--list"};
     },
     2},
    {"NonFiniteInput", "3 input samples NaN or infinite",
     [](const ScratchFolder& f) {
         // The input is float because 16-bit PCM cannot hold NaN or infinity. One NaN and an
         // infinity of each sign make the 3 samples of the quote.
         Audio input = testTone(2, 44100, 0.05, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
         input.samples[10] = std::numeric_limits<double>::quiet_NaN();
         input.samples[11] = std::numeric_limits<double>::infinity();
         input.samples[500] = -std::numeric_limits<double>::infinity();
         writeAudio(f.file("in.wav"), input);
         return std::vector<std::string>{"in.wav", "-o", "out.wav"};
     },
     0},
};

class GuideMessage : public ::testing::TestWithParam<QuotedMessage> {};

TEST_P(GuideMessage, IsWhatTheToolPrints) {
    const std::string quote = pageQuote(GetParam().start);
    ASSERT_FALSE(quote.empty()) << "the page quotes no message starting " << GetParam().start;
    ScratchFolder f;
    RunLimits limits;
    limits.workingFolder = f.path();
    const RunResult run = runRender(GetParam().situation(f), limits);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    // The search is for the page's full quote, not just the `start` that found it, so a change
    // later in the message fails too. Other text the tool prints around it does not matter.
    EXPECT_NE(run.err.find(quote), std::string::npos)
        << "the page says:\n  " << quote << "\nthe tool prints:\n"
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(Quoted, GuideMessage, ::testing::ValuesIn(kMessages),
                         [](const auto& info) { return std::string(info.param.name); });

// The interruption line, for the situation the page describes: a signal while the third of six
// takes renders into a folder that held an earlier render of it. The signal comes at every
// point in turn (the stepped renderer), so no timing decides which line is seen.
TEST(GuideMessages, InterruptionLineIsWhatTheToolPrints) {
    const std::string quote = pageQuote("larkvane-render: interrupted by SIGINT");
    ASSERT_FALSE(quote.empty());
    ScratchFolder f;
    mkdir(f.file("rendered").c_str(), 0755);
    writeTakes(f, 6);
    std::vector<std::string> args = takeArgs(6);
    args.insert(args.end(), {"-o", "rendered/"});
    std::string lines;
    for (int step = 1; step < 2000; ++step) {
        // Each round puts take3.wav back as it was before the run and removes the other outputs an
        // earlier round may have left, so each step meets the same folder. With a count of 1,
        // writeTakes ends the name in take1.wav, hence the rename.
        writeTakes(f, 1, "rendered/take3-");
        rename(f.file("rendered/take3-take1.wav").c_str(), f.file("rendered/take3.wav").c_str());
        for (const char* name : {"take1", "take2", "take4", "take5", "take6"}) {
            unlink(f.file(std::string("rendered/") + name + ".wav").c_str());
        }
        RunLimits limits;
        limits.workingFolder = f.path();
        limits.program = LARKVANE_STEPPED_RENDER_PATH;
        limits.environment = {"LARKVANE_SIGNAL_AT_STEP=" + std::to_string(step),
                              "LARKVANE_SIGNAL=" + std::to_string(SIGINT)};
        const RunResult run = runRender(args, limits);
        // Status 0 means the run finished without being interrupted at this step, so the loop
        // gives up and the failure below lists what was printed until then.
        if (run.status == 0) {
            break;
        }
        ASSERT_EQ(run.status, 128 + SIGINT) << run.err;
        // The added newline makes the quote reach the end of the tool's line, so a longer line
        // that merely begins with it does not count.
        if (run.err.find(quote + "\n") != std::string::npos) {
            EXPECT_EQ(fileBytes(f.file("rendered/take3.wav")), fileBytes(f.file("take1.wav")))
                << "the earlier file, intact";
            return;
        }
        lines += run.err;
    }
    ADD_FAILURE() << "the page says:\n  " << quote << "\nthe tool printed:\n" << lines;
}

// The rows of --help's exit-status table: status, then its meaning with the lines joined.
std::vector<std::pair<std::string, std::string>> helpStatusRows(const std::string& help) {
    std::vector<std::pair<std::string, std::string>> rows;
    // Adding 1 steps over the newline in the match, so the first getline takes the heading and the
    // table begins with the next line. A blank line ends it.
    std::istringstream lines(help.substr(help.find("\nExit status") + 1));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty()) {
        // Three or more leading blanks mark a continuation of the row above; a row of its own must
        // be indented by less.
        if (line.rfind("   ", 0) == 0 && !rows.empty()) {
            rows.back().second = collapsed(rows.back().second + " " + line);
        } else {
            std::istringstream words(line);
            std::string status;
            words >> status;
            std::string meaning;
            std::getline(words, meaning);
            rows.push_back({status, collapsed(meaning)});
        }
    }
    return rows;
}

// The exit-status table is the one --help carries, row for row.
TEST(GuideMessages, ExitStatusTableIsTheHelpsTable) {
    const std::string page = pageText("docs/rendering.md");
    const auto rows = helpStatusRows(runRender({"--help"}).out);
    ASSERT_EQ(rows.size(), 4u) << "--help's table has a row more or less than the page's";
    for (const auto& [status, meaning] : rows) {
        const std::vector<std::string> row = tableRow(page, status);
        // tableRow returns the cells after the label, so a two-column row such as "| 0 | text |"
        // gives exactly one, and none when the status is absent.
        ASSERT_EQ(row.size(), 1u) << "the page has no row for status " << status;
        std::string onPage = row[0];
        onPage.erase(std::remove(onPage.begin(), onPage.end(), '`'), onPage.end());
        EXPECT_EQ(collapsed(onPage), meaning) << "status " << status;
    }
}

} // namespace
} // namespace tooltest
