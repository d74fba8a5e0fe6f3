#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tooltest {

// A code line of the README or a page of the guide: indented by four, a trailing backslash
// joining the next line, its blanks collapsed and its comment (after " #") apart.
struct GuideCodeLine {
    std::string page; // the file name, "rendering.md"
    int block;        // the code block, counted over all pages
    std::string command;
    std::string comment; // without the '#' and the blanks around it
};

// The line in test listings: its page, command and comment.
void PrintTo(const GuideCodeLine& line, std::ostream* os);

// The README and every page of the guide, as paths.
std::vector<std::string> guidePages();

// Every code line of those pages, in page order.
std::vector<GuideCodeLine> guideCodeLines();

std::string collapsed(const std::string& text);

// A page's text, named from the top of the source tree ("docs/sound.md").
std::string pageText(const char* page);

// The cells of the table row whose first cell is `label`, trimmed; empty when there is none.
std::vector<std::string> tableRow(const std::string& text, const std::string& label);

// A level as the pages print it: `decimals` places, a sign (the minus a typographic one).
std::string asPrinted(double db, int decimals);

// A command whose comment states what its output measures ("# peak −1.3 dBFS"): the figure
// test runs it and compares, so the plain command test leaves it out.
bool statesFigures(const GuideCodeLine& line);

} // namespace tooltest
