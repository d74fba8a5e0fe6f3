# Cross-build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
# Use: cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LARKVANE_CROSS_PREFIX x86_64-w64-mingw32)

# The posix thread model: its libstdc++ has std::thread and the rest of C++17's library.
find_program(CMAKE_CXX_COMPILER NAMES ${LARKVANE_CROSS_PREFIX}-g++-posix ${LARKVANE_CROSS_PREFIX}-g++
  REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${LARKVANE_CROSS_PREFIX}-gcc-posix ${LARKVANE_CROSS_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${LARKVANE_CROSS_PREFIX}-windres)

include(${CMAKE_CURRENT_LIST_DIR}/CrossRoot.cmake)
