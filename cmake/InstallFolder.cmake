# Hosts look for plug-ins in a folder of the user's home (~/.vst, ~/.lv2) and in one under the
# system prefix (lib/vst, lib/lv2). Which one is decided when installing, not when configuring,
# so `cmake --install build --prefix ~` works whatever prefix was configured.
# Sets OUT to install code that sets VARIABLE to USER_FOLDER when the install prefix is $HOME,
# else to SYSTEM_FOLDER.
function(larkvane_pick_install_folder out variable user_folder system_folder)
  set(${out} "
    get_filename_component(_prefix \"\${CMAKE_INSTALL_PREFIX}\" REALPATH)
    get_filename_component(_home \"\$ENV{HOME}\" REALPATH)
    if(NOT \"\$ENV{HOME}\" STREQUAL \"\" AND _prefix STREQUAL _home)
      set(${variable} ${user_folder})
    else()
      set(${variable} ${system_folder})
    endif()
  " PARENT_SCOPE)
endfunction()
