# Cross-builds for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; tests run under
# qemu-user (Debian's qemu-user-static), which ctest and gtest_discover_tests put before every
# test executable, and which the end-to-end suite puts before the program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)  # GoogleTest's project enables C too
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# One compiler builds every object, so GCC 10's change in passing pairs of doubles is no
# concern; its note on each such function would only bury the build's real messages.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)

# Debian's cross compiler searches /usr/include last, after its own headers, so arch-independent
# header-only packages (nlohmann-json3-dev) serve as they are; their CMake files are found on
# the host's prefix. Libraries come from the cross toolchain's own tree or from Debian's arm64
# multiarch packages in /usr/lib/aarch64-linux-gnu, which CMake searches by the library
# architecture it reads off the compiler.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

find_program(LATFIT_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LATFIT_QEMU_AARCH64})
