// The number format from the library's correctly rounded conversion: the seven significant
// digits and the decimal exponent of std::to_chars in scientific form, laid out digit by digit.
// It is the reference that the console's own formatter is proved against (tools/
// verify_number_format for every Real, tests/number_format_test.cpp on a sample).
#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "arithmetic/real.hpp"

namespace cubic::reference {

inline std::string number_text(Real value) {
  const char sign = std::signbit(value) && value != 0 ? '-' : ' ';
  if (value == 0) {
    return {sign, '0'};
  }
  char sci[16];  // "d.dddddde+XX": a Real's decimal exponent lies between -45 and 38
  std::to_chars(sci, sci + sizeof sci, double{std::fabs(value)}, std::chars_format::scientific, 6);
  const std::string digits = std::string(1, sci[0]) + std::string(sci + 2, 6);
  const int exponent = (sci[9] == '-' ? -1 : 1) * ((sci[10] - '0') * 10 + (sci[11] - '0'));
  std::size_t kept = 7;  // significant digits left once trailing zeros are dropped
  while (kept > 1 && digits[kept - 1] == '0') {
    --kept;
  }

  std::string out(1, sign);
  if (exponent >= 0 && exponent < 7) {
    const auto whole = static_cast<std::size_t>(exponent) + 1;  // keeps its zeros
    out += digits.substr(0, whole);
    if (kept > whole) {
      out += "." + digits.substr(whole, kept - whole);
    }
  } else if (exponent < 0 && exponent >= -5) {
    out +=
        "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits.substr(0, kept);
  } else {
    out += digits.substr(0, 1);
    if (kept > 1) {
      out += "." + digits.substr(1, kept - 1);
    }
    out += exponent < 0 ? "e-" : "e+";  // at least two digits
    out += static_cast<char>('0' + std::abs(exponent) / 10);
    out += static_cast<char>('0' + std::abs(exponent) % 10);
  }
  return out;
}

}  // namespace cubic::reference
