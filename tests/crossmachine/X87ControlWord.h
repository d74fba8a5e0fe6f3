#pragma once

#include <cstdint>

namespace larkvane::crossmachine {

// The x87 unit's control word (precision and rounding of x87 arithmetic), set and read as a
// host thread would. Only x86 has one.
#if defined(__x86_64__) || defined(__i386__)
#define LARKVANE_HAS_X87 1
inline void setX87ControlWord(uint16_t word) {
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}
inline uint16_t x87ControlWord() {
    uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}
#else
#define LARKVANE_HAS_X87 0
#endif

} // namespace larkvane::crossmachine
