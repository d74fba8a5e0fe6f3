/*
 * Text helpers for matching what a user types; nameKey builds on lowercase.
 */
#include "TextCase.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace larkvane::text {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string nameKey(std::string text) {
    text = lowercase(std::move(text));
    std::replace(text.begin(), text.end(), ' ', '-');
    std::replace(text.begin(), text.end(), '_', '-');
    return text;
}

bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace larkvane::text
