# What the cross builds for s390x and ppc64el share: Debian's cross compiler with its own C library
# and C++ runtime, and the other libraries from CUBIC_SYSROOT, Debian's packages for that machine
# unpacked there by scripts/cross-sysroot (headers under usr/include, libraries under
# usr/lib/<triplet>). The including toolchain file sets CUBIC_TRIPLET first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${CUBIC_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${CUBIC_TRIPLET})

if(NOT CUBIC_SYSROOT)
  message(FATAL_ERROR "CUBIC_SYSROOT must name the folder made by scripts/cross-sysroot")
endif()
# The checks that CMake compiles on its own need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CUBIC_SYSROOT)

# Libraries and headers only from the folder (the cross compiler finds its own C library), the
# build's tools from this machine.
set(CMAKE_FIND_ROOT_PATH ${CUBIC_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The folder's headers after the compiler's own, as a system's are (gmp.h sits in the triplet's
# folder), and the programs' run path there, as RPATH rather than RUNPATH, which the loader would
# not apply to what a library needs in turn (MPFR needs GMP).
set(CMAKE_CXX_FLAGS_INIT
    "-idirafter ${CUBIC_SYSROOT}/usr/include/${CUBIC_TRIPLET} -idirafter ${CUBIC_SYSROOT}/usr/include")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--disable-new-dtags -Wl,-rpath,${CUBIC_SYSROOT}/usr/lib/${CUBIC_TRIPLET}")

# Runs the target's programs on this machine; -L gives the loader and the libraries of the cross
# compiler's C library.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CUBIC_QEMU} -L /usr/${CUBIC_TRIPLET})
