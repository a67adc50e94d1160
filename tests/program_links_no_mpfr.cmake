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

# readelf(OPTION VARIABLE): readelf's output for the program with OPTION.
function(readelf option variable)
  execute_process(COMMAND "${READELF}" ${option} --wide "${PROGRAM}" OUTPUT_VARIABLE output
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} ${option} failed on ${PROGRAM}")
  endif()
  set(${variable} "${output}" PARENT_SCOPE)
endfunction()

readelf(--dynamic dynamic)
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
string(TOLOWER "${needed}" needed)
if(needed MATCHES "${pattern}")
  message(FATAL_ERROR "the program loads MPFR or GMP: ${needed}")
endif()

readelf(--syms symbols)
string(REGEX MATCH "[^\n]*(mpfr_|__gmp)[^\n]*" symbol "${symbols}")
if(symbol)
  message(FATAL_ERROR "the program holds MPFR or GMP code: ${symbol}")
endif()
message(STATUS "needed: ${needed}")
