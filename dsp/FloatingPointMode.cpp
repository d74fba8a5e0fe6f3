#include "FloatingPointMode.h"

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#include <xmmintrin.h>
#define LARKVANE_FP_MXCSR 1
#elif defined(__aarch64__)
#define LARKVANE_FP_FPCR 1
#endif

namespace larkvane {

namespace {
#if LARKVANE_FP_MXCSR
// All exceptions masked, round to nearest, FTZ and DAZ off.
constexpr uint32_t kStandardMxcsr = 0x1F80;
#elif LARKVANE_FP_FPCR
// Round to nearest (RMode 00), FZ (bit 24), DN (bit 25) and the alternate-handling bits FIZ, AH,
// NEP (bits 0-2) off, traps off.
constexpr uint64_t kFpcrKeepMask =
    ~((3ull << 22) | (1ull << 24) | (1ull << 25) | 0x9F00ull | 0x7ull);
#endif
} // namespace

StandardFloatingPointMode::StandardFloatingPointMode() noexcept {
#if LARKVANE_FP_MXCSR
    saved_ = _mm_getcsr();
    _mm_setcsr(kStandardMxcsr);
#elif LARKVANE_FP_FPCR
    uint64_t fpcr;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
    saved_ = fpcr;
    fpcr &= kFpcrKeepMask;
    __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#else
    saved_ = 0;
#endif
}

StandardFloatingPointMode::~StandardFloatingPointMode() {
#if LARKVANE_FP_MXCSR
    _mm_setcsr(static_cast<uint32_t>(saved_));
#elif LARKVANE_FP_FPCR
    __asm__ __volatile__("msr fpcr, %0" : : "r"(saved_));
#endif
}

} // namespace larkvane
