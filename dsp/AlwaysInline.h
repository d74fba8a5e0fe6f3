#pragma once

// For the small steps the two-lane frame loop is made of: the chain and everything beside it must
// end up in one loop body, where the side work's values live in registers and the processor sees
// both at once.
#if defined(__GNUC__)
#define LARKVANE_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define LARKVANE_ALWAYS_INLINE inline
#endif
