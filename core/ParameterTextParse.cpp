// A typed or displayed text back to a parameter value, the same float in every locale. Apart from
// the display text, so a module that never reads text does not carry the parser.

#include "ParameterText.h"

#include <charconv>
#include <cstring>

namespace larkvane {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

bool parseParameterValue(const char* text, float* value) {
    if (text == nullptr || value == nullptr) {
        return false;
    }
    const char* first = text;
    while (isBlank(*first)) {
        ++first;
    }
    const char* last = first + std::strlen(first);
    while (last > first && isBlank(last[-1])) {
        --last;
    }
    // from_chars takes no '+', but a user may well type one; "+-1" stays refused.
    if (first < last && *first == '+' && last - first > 1 && first[1] != '-') {
        ++first;
    }
    // from_chars is locale-free and rounds correctly, so a text means one float everywhere.
    float parsed = 0.0f;
    const std::from_chars_result result = std::from_chars(first, last, parsed);
    if (first == last || result.ec != std::errc() || result.ptr != last) {
        return false;
    }
    *value = parsed;
    return true;
}

} // namespace larkvane
