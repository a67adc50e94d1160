# Run by CPack on its staging tree before it builds the package: compresses the manual page as
# Debian wants it, with gzip -n so that no time stamp or name makes two builds differ.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/cubic.1")
if(NOT pages)
  message(FATAL_ERROR "no cubic.1 in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9n "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
