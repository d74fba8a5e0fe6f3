# The output is defined to the last bit: one IEEE double operation per step, in the written order.
# No contraction into fused multiply-add, no fast-math, SSE2 rather than x87 on 32-bit x86. The
# engine calls no C library sin or pow: its own (dsp/math) are correctly rounded. Without errno,
# sqrt is the one SSE2 instruction, with no call into the C library for negative arguments.
add_library(larkvane_exact_math INTERFACE)
target_compile_options(larkvane_exact_math INTERFACE
  -ffp-contract=off
  -fno-fast-math
  -fno-associative-math
  -fno-reciprocal-math
  -fno-math-errno)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" OR CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "86")
  target_compile_options(larkvane_exact_math INTERFACE -msse2 -mfpmath=sse)
endif()
