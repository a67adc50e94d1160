# Cross build for IBM Z (s390x), a big-endian machine, with Debian's cross compiler
# (g++-s390x-linux-gnu) and the libraries in CUBIC_SYSROOT (scripts/cross-sysroot s390x DIR).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CUBIC_TRIPLET s390x-linux-gnu)
set(CUBIC_QEMU qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)
