/*
 * Spells a 32-bit code as four characters, highest byte first: 0x6C6B766E gives "lkvn".
 */
#include "FourCharCode.h"

namespace larkvane::text {

std::string fourCharText(int32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFFu);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

} // namespace larkvane::text
