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
