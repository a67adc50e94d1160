# Fails when the program's link line, its dynamic dependencies or its symbols name MPFR or GMP:
# the program's arithmetic needs neither, only the tests and the proof tool use them.
#   cmake -DPROGRAM=<file> -DLINK_LINE=<link.txt> -DREADELF=<readelf> -P program_links_no_mpfr.cmake
set(pattern "mpfr|gmp")

if(EXISTS "${LINK_LINE}")
  file(READ "${LINK_LINE}" line)
  string(TOLOWER "${line}" line)
  if(line MATCHES "${pattern}")
    message(FATAL_ERROR "the program's link line names MPFR or GMP: ${line}")
  endif()
else()
  # Generators other than the Makefiles keep the line elsewhere; the program itself is checked.
  message(STATUS "no link line at ${LINK_LINE}")
endif()

execute_process(COMMAND "${READELF}" --dynamic --wide "${PROGRAM}" OUTPUT_VARIABLE dynamic
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} --dynamic failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
string(TOLOWER "${needed}" needed)
if(needed MATCHES "${pattern}")
  message(FATAL_ERROR "the program loads MPFR or GMP: ${needed}")
endif()

execute_process(COMMAND "${READELF}" --syms --wide "${PROGRAM}" OUTPUT_VARIABLE symbols
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} --syms failed on ${PROGRAM}")
endif()
string(REGEX MATCH "[^\n]*(mpfr_|__gmp)[^\n]*" symbol "${symbols}")
if(symbol)
  message(FATAL_ERROR "the program holds MPFR or GMP code: ${symbol}")
endif()
message(STATUS "needed: ${needed}")
