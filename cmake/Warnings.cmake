# Warnings for our own code, as errors. Every target defined in this tree links this: the
# top-level CMakeLists.txt calls larkvane_link_warnings once all folders are added, so a new
# target gets it without asking. LARKVANE_WERROR=OFF keeps them warnings (a newer compiler may
# warn about more than the ones CI builds with).
option(LARKVANE_WERROR "Treat warnings in Larkvane's own code as errors" ON)
add_library(larkvane_warnings INTERFACE)
target_compile_options(larkvane_warnings INTERFACE -Wall -Wextra $<$<BOOL:${LARKVANE_WERROR}>:-Werror>)
# Once the sanitizers instrument it, GCC's maybe-uninitialized analysis reports false positives
# inside the standard library itself (std::regex's std::function members).
if(LARKVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(larkvane_warnings INTERFACE -Wno-maybe-uninitialized)
endif()

function(larkvane_link_warnings directory)
  larkvane_targets_in(targets ${directory})
  foreach(target ${targets})
    target_link_libraries(${target} PRIVATE larkvane_warnings)
  endforeach()
endfunction()
