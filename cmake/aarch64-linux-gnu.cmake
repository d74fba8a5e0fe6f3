# Cross-build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the programs run here
# under qemu-user: qemu-aarch64-static -L /usr/aarch64-linux-gnu PROGRAM.
# Use: cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LARKVANE_CROSS_PREFIX aarch64-linux-gnu)

find_program(CMAKE_CXX_COMPILER NAMES ${LARKVANE_CROSS_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${LARKVANE_CROSS_PREFIX}-gcc)

include(${CMAKE_CURRENT_LIST_DIR}/CrossRoot.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /usr/${LARKVANE_CROSS_PREFIX})
