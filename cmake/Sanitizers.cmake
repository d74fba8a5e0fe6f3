if(LARKVANE_SANITIZE)
  set(_flags -fsanitize=${LARKVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${_flags})
  add_link_options(${_flags})
endif()

# A module must name every symbol it needs, except under clang's sanitizers: clang links their
# runtime into the program only, and the module takes it from the program that loads it.
if(LARKVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(LARKVANE_MODULE_NO_UNDEFINED "")
else()
  set(LARKVANE_MODULE_NO_UNDEFINED -Wl,--no-undefined)
endif()

# A plug-in module calls host objects (parameter changes, streams, events) through interfaces
# whose type information is the host's, not ours, so UBSan's vptr check stops at the first such
# call in any host but our own. Every library and module the modules are made of goes without
# that one check; the tests and tools keep it.
#   larkvane_modules_without_vptr_check(FOLDER...)   after the folders are added
function(larkvane_modules_without_vptr_check)
  if(NOT LARKVANE_SANITIZE MATCHES "undefined")
    return()
  endif()
  larkvane_targets_in(targets ${ARGN})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
    endif()
  endforeach()
endfunction()
