#pragma once

#include <cstdint>
#include <string>

namespace larkvane::text {

// A four-character code as the interface spells it ('lkvn'); '?' for a byte that is no
// printable character.
std::string fourCharText(int32_t code);

} // namespace larkvane::text
