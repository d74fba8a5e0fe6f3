# A plug-in module exports its entries and nothing else: a version script (with no undefined
# symbol left) on Linux; on Windows the .def file, with the C++ runtime linked in so the DLL
# needs none beside it.
#   larkvane_module_exports(TARGET EXPORTS_MAP [WINDOWS_DEF])
function(larkvane_module_exports target exports_map)
  if(WIN32)
    if(ARGC GREATER 2)
      target_sources(${target} PRIVATE ${ARGV2})
      target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
  elseif(NOT APPLE)
    target_link_options(${target} PRIVATE -Wl,--version-script=${exports_map}
      ${LARKVANE_MODULE_NO_UNDEFINED})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exports_map})
  endif()
endfunction()
