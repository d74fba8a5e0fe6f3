# Cross-build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the programs run here
# under qemu-user: qemu-aarch64-static -L /usr/aarch64-linux-gnu PROGRAM.
# Use: cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LARKVANE_AARCH64_PREFIX aarch64-linux-gnu)

find_program(CMAKE_CXX_COMPILER NAMES ${LARKVANE_AARCH64_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${LARKVANE_AARCH64_PREFIX}-gcc)

set(CMAKE_FIND_ROOT_PATH /usr/${LARKVANE_AARCH64_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /usr/${LARKVANE_AARCH64_PREFIX})
