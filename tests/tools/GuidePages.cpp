/*
 * Reads the Markdown sources of the README and the guide and hands their code lines, tables and
 * text to the tests. guidePages fixes the page order, guideCodeLines walks those pages and splits
 * each code line into command and comment, and statesFigures tells from the comment which lines
 * have figures to measure. Pages are read anew on each call; nothing is cached.
 */
#include "GuidePages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace tooltest {

std::vector<std::string> guidePages() {
    std::vector<std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(LARKVANE_SOURCE_DIR "/docs")) {
        if (entry.path().extension() == ".md") {
            pages.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified, so sorting keeps block numbers and test indexes the same
    // from run to run; the README goes in front afterwards.
    std::sort(pages.begin(), pages.end());
    pages.insert(pages.begin(), LARKVANE_SOURCE_DIR "/README.md");
    return pages;
}

std::string collapsed(const std::string& text) {
    std::istringstream words(text);
    std::string word, out;
    while (words >> word) {
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

std::vector<GuideCodeLine> guideCodeLines() {
    std::vector<GuideCodeLine> lines;
    int block = 0;
    for (const std::string& page : guidePages()) {
        std::ifstream text(page);
        std::string pending;
        bool inBlock = false;
        for (std::string line; std::getline(text, line);) {
            // A line indented by less than four ends the block, unless a backslash left text
            // pending: a continuation counts whatever its indent.
            if (pending.empty() && line.rfind("    ", 0) != 0) {
                inBlock = false;
                continue;
            }
            if (!inBlock) {
                inBlock = true;
                ++block;
            }
            const std::size_t hash = line.find(" #");
            const std::string comment = hash == std::string::npos ? "" : line.substr(hash + 2);
            // With no comment `hash` is npos and the whole line stays. The cut comes before the
            // backslash test, so only a backslash ending the command part joins lines.
            line = line.substr(0, hash);
            if (!line.empty() && line.back() == '\\') {
                pending += line.substr(0, line.size() - 1) + " ";
                continue;
            }
            lines.push_back({page.substr(page.rfind('/') + 1), block, collapsed(pending + line),
                             collapsed(comment)});
            pending.clear();
        }
    }
    return lines;
}

std::string pageText(const char* page) {
    std::ifstream file(std::string(LARKVANE_SOURCE_DIR "/") + page);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The cells of the table row whose first cell is `label`, trimmed; empty when there is none.
std::vector<std::string> tableRow(const std::string& text, const std::string& label) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream parts(line);
        for (std::string cell; std::getline(parts, cell, '|');) {
            const std::size_t first = cell.find_first_not_of(' ');
            cells.push_back(first == std::string::npos
                                ? ""
                                : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
        }
        // A row "| 0 | done |" splits at the bars into "", "0" and "done", so the label is cell 1
        // and the result starts at cell 2.
        if (line.rfind('|', 0) == 0 && cells.size() > 2 && cells[1] == label) {
            return {cells.begin() + 2, cells.end()};
        }
    }
    return {};
}

// A level as the page prints it: `decimals` places, a sign (the minus a typographic one).
std::string asPrinted(double db, int decimals) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.*f", decimals, std::fabs(db));
    // The digits come from the absolute value, so the sign is added here: with one decimal 6 gives
    // "+6.0" and 0 gives "0.0"; with none, 6 is plain "6".
    const std::string sign = db < 0.0 ? "\u2212" : db > 0.0 && decimals > 0 ? "+" : "";
    return sign + digits;
}

void PrintTo(const GuideCodeLine& line, std::ostream* os) {
    *os << line.page << ": " << line.command << "  # " << line.comment;
}

bool statesFigures(const GuideCodeLine& line) {
    static const std::regex figure("(peak|RMS) (\\+|\u2212|-)?[0-9]|[0-9][ -](s|kHz|bit)\\b");
    return std::regex_search(line.comment, figure);
}

} // namespace tooltest
