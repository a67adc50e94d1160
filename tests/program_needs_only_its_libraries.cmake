# Fails when a build of the program alone (BUILD_TESTING off, as `make run` and `make build`
# configure a fresh build folder) looks for anything but the program's own libraries: such a
# build must work on a machine with only a compiler, CMake, libedit and GMP. GoogleTest and Python
# are made unfindable, and every path that the configuration looked up and kept in its cache must
# be one of the program's (the compiler's own tools, CMAKE_*, aside).
#   cmake -DSOURCE=<tree> -DBINARY=<fresh folder> -DCOMPILER=<c++> -P program_needs_only_its_libraries.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${BINARY}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -DBUILD_TESTING=OFF
          -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
          -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program alone does not configure:\n${output}")
endif()

# The program's libraries as console/ and exact/ look for them: libedit's header and library (or
# its archive and those of the libraries it needs), and GMP's.
set(allowed LIBEDIT_INCLUDE_DIR LIBEDIT_LIBRARY ARCHIVE_edit ARCHIVE_tinfo ARCHIVE_bsd ARCHIVE_md
            GMP_INCLUDE_DIR GMP_ARCHIVE GMP_LIBRARY)
file(STRINGS "${BINARY}/CMakeCache.txt" found REGEX "^[A-Za-z0-9_]+:(FILEPATH|PATH)=")
foreach(entry IN LISTS found)
  string(REGEX REPLACE ":.*" "" name "${entry}")
  if(NOT name MATCHES "^CMAKE_" AND NOT name IN_LIST allowed)
    message(FATAL_ERROR "the program alone looks for ${entry}")
  endif()
endforeach()
file(REMOVE_RECURSE "${BINARY}")
