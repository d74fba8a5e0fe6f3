#include "GuidePages.h"

#include <algorithm>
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
    for (const std::string& page : guidePages()) {
        std::ifstream text(page);
        std::string pending;
        for (std::string line; std::getline(text, line);) {
            if (pending.empty() && line.rfind("    ", 0) != 0) {
                continue;
            }
            const std::size_t hash = line.find(" #");
            const std::string comment = hash == std::string::npos ? "" : line.substr(hash + 2);
            line = line.substr(0, hash);
            if (!line.empty() && line.back() == '\\') {
                pending += line.substr(0, line.size() - 1) + " ";
                continue;
            }
            lines.push_back(
                {page.substr(page.rfind('/') + 1), collapsed(pending + line), collapsed(comment)});
            pending.clear();
        }
    }
    return lines;
}

void PrintTo(const GuideCodeLine& line, std::ostream* os) {
    *os << line.page << ": " << line.command << "  # " << line.comment;
}

bool statesFigures(const GuideCodeLine& line) {
    static const std::regex figure("(peak|RMS) (\\+|\u2212|-)?[0-9]|[0-9] (s|kHz)\\b");
    return std::regex_search(line.comment, figure);
}

} // namespace tooltest
