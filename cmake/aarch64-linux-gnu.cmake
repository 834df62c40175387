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

# No find root path: Debian's cross compiler searches /usr/include last, after its own headers,
# so arch-independent header-only packages (nlohmann-json3-dev) serve as they are, with their
# CMake files on the host's prefix; libraries come from the cross toolchain's own tree or from
# Debian's arm64 multiarch packages in /usr/lib/aarch64-linux-gnu, which CMake searches by the
# library architecture it reads off the compiler.

find_program(LATFIT_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LATFIT_QEMU_AARCH64})
# Static executables need no aarch64 loader or libraries at run time, so the emulator needs no
# QEMU_LD_PREFIX, which every process between ctest and the program (the test, the shells and
# tmux panes it starts, the environments it changes) would have to pass on. The program ships
# static in the release build too.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
