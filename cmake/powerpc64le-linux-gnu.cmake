# Cross build for 64-bit little-endian POWER (ppc64el) with Debian's cross compiler
# (g++-powerpc64le-linux-gnu) and the libraries in CUBIC_SYSROOT (scripts/cross-sysroot ppc64el
# DIR).
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CUBIC_TRIPLET powerpc64le-linux-gnu)
set(CUBIC_QEMU qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)
