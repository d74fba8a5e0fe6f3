#pragma once

#include <cstdint>
#include <string>

namespace larkvane {

// A four-character code as the VST 2.4 interface and its preset files carry it: the first
// character in the highest byte.
constexpr int32_t fourCharCode(char a, char b, char c, char d) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

// The reverse, for messages: the code as its four characters ('lkvn'), '?' for a byte that is no
// printable character.
inline std::string fourCharText(int32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFFu);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

} // namespace larkvane
