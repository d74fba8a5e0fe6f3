/*
 * Lowers a text byte by byte in its own copy.
 */
#include "TextCase.h"

#include <algorithm>
#include <cctype>

namespace larkvane::text {

std::string lowercase(std::string text) {
    // tolower is undefined for negative char values, hence unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace larkvane::text
