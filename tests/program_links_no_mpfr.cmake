# Fails when an executable's link line, its dynamic dependencies or its symbols name one of the
# LIBRARIES (a regular expression of lower-case names, "mpfr" or "mpfr|gmp"): the program's
# arithmetic needs no MPFR (only the tests and the proof tool use it), and the default mode needs
# no GMP either (only the exact mode does).
#   cmake -DPROGRAM=<file> -DLIBRARIES=<names> -DLINK_LINE=<link.txt> -DREADELF=<readelf>
#         -P program_links_no_mpfr.cmake
set(pattern "${LIBRARIES}")
# The symbols' prefixes: mpfr_ for MPFR, __gmp for GMP's functions behind its macros.
string(REPLACE "mpfr" "mpfr_" symbol_pattern "${pattern}")
string(REPLACE "gmp" "__gmp" symbol_pattern "${symbol_pattern}")

if(EXISTS "${LINK_LINE}")
  file(READ "${LINK_LINE}" line)
  string(TOLOWER "${line}" line)
  if(line MATCHES "${pattern}")
    message(FATAL_ERROR "the link line of ${PROGRAM} names ${CMAKE_MATCH_0}: ${line}")
  endif()
else()
  # Generators other than the Makefiles keep the line elsewhere; the executable itself is checked.
  message(STATUS "no link line at ${LINK_LINE}")
endif()

# readelf(OPTION VARIABLE): readelf's output for the executable with OPTION.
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
  message(FATAL_ERROR "${PROGRAM} loads ${CMAKE_MATCH_0}: ${needed}")
endif()

readelf(--syms symbols)
string(REGEX MATCH "[^\n]*(${symbol_pattern})[^\n]*" symbol "${symbols}")
if(symbol)
  message(FATAL_ERROR "${PROGRAM} holds code of ${CMAKE_MATCH_1}: ${symbol}")
endif()
message(STATUS "needed: ${needed}")
