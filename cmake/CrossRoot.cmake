# What the cross toolchain files share: libraries, headers and packages come from the target's
# root, /usr/LARKVANE_CROSS_PREFIX (Debian's layout), programs from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${LARKVANE_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
