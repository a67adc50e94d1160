// Numbers as text in the forms the tests and the fuzz checks compare most easily: a line read into
// plain Reals, and a Real's printed text as a string.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "arithmetic/real.hpp"
#include "numbers/number_format.hpp"
#include "numbers/number_parse.hpp"

namespace cubic::testing {

// parse_numbers for a fixed count of Reals, storing them only when the whole line is good: a
// refused line leaves `values` as they were.
template <std::size_t N>
std::string parse_number_line(std::string_view line, std::array<Real, N>& values) {
  std::array<Number, N> parsed;
  std::string problem = parse_numbers(line, parsed);
  if (problem.empty()) {
    for (std::size_t i = 0; i < N; ++i) {
      values[i] = parsed[i].value;
    }
  }
  return problem;
}

// The text that the console writes for `value`.
inline std::string format_number(Real value) {
  char text[detail::NUMBER_TEXT_ROOM];
  return std::string(text, detail::format_number(value, text));
}

}  // namespace cubic::testing
