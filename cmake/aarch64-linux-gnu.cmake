# Cross build for 64-bit ARM with Debian's cross compiler (g++-aarch64-linux-gnu); the libraries
# (libedit, MPFR and what they need) come from Debian's arm64 multiarch packages in
# /usr/lib/aarch64-linux-gnu. scripts/install-deps cross installs both.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Runs the target's programs on this machine. Without -L: the program's own loader and the
# multiarch C library belong together, while the cross toolchain's loader with the multiarch C
# library hangs when a program starts threads.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
