// A typed coefficient's significant digits, read once from its decimal record for every number
// type that the exact solver holds it in.
#pragma once

#include <cstdint>
#include <string_view>

#include "numbers/number_parse.hpp"

namespace cubic::exact {

// (-1)^negative * D * 10^scale, D the whole number of the digits from the first non-zero one to
// the last non-zero one (in `whole` then `fraction`, the point between them left out), `count`
// of them; zero when count is 0.
struct SignificantDigits {
  bool negative = false;
  std::string_view whole;     // D's digits before the typed point
  std::string_view fraction;  // D's digits after it
  std::size_t count = 0;
  long scale = 0;
  // D's first 19 digits as a whole number (D itself when count <= 19), in 64 bits.
  std::uint64_t leading = 0;
};

SignificantDigits significant_digits(const DecimalNumber& number);

}  // namespace cubic::exact
