/*
 * Turns X resource text into a scale factor by walking its lines, keeping the last usable Xft.dpi
 * value and dividing it by 96. "Xft.dpi: 144" gives 1.5.
 */
#include "DesktopScale.h"

#include <cstdlib>
#include <cstring>

namespace larkvane::editor::x11 {

namespace {

constexpr double kBaseDpi = 96.0;
constexpr double kLeastDpi = 48.0;
constexpr double kMostDpi = 384.0;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The value after "Xft.dpi:" on a line of its own, or 0.
double dpiOnLine(const char* line, const char* end) {
    constexpr char kName[] = "Xft.dpi";
    constexpr std::size_t kNameLength = sizeof kName - 1;
    while (line < end && isBlank(*line)) {
        ++line;
    }
    // With <= at least one character remains after the name, since a colon must still follow.
    if (static_cast<std::size_t>(end - line) <= kNameLength ||
        std::strncmp(line, kName, kNameLength) != 0) {
        return 0.0;
    }
    line += kNameLength;
    while (line < end && isBlank(*line)) {
        ++line;
    }
    if (line == end || *line != ':') {
        return 0.0;
    }
    ++line;
    char* parsedEnd = nullptr;
    const double dpi = std::strtod(line, &parsedEnd);
    // strtod skips newlines as white space, so an empty value would pick up a number from the next
    // line; an end beyond this line rejects that.
    if (parsedEnd == line || parsedEnd > end) {
        return 0.0;
    }
    return dpi;
}

} // namespace

double scaleFromResources(const char* resources) {
    if (resources == nullptr) {
        return 1.0;
    }
    double dpi = 0.0;
    for (const char* line = resources; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        if (end == nullptr) {
            end = line + std::strlen(line);
        }
        // The last entry wins, as in the resource database itself.
        const double found = dpiOnLine(line, end);
        if (found != 0.0) {
            dpi = found;
        }
        line = *end == '\0' ? end : end + 1;
    }
    // Written as a negated range so that NaN, which strtod accepts, fails too, as does the 0 of a
    // text without an entry.
    if (!(dpi >= kLeastDpi && dpi <= kMostDpi)) {
        return 1.0;
    }
    return dpi / kBaseDpi;
}

} // namespace larkvane::editor::x11
