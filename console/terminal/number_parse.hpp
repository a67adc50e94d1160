// Numbers in: how a typed line of numbers is read.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "console/arithmetic/real.hpp"

namespace cubic::detail {

// The longest line that read_numbers considers, line end excluded.
inline constexpr std::size_t MAX_LINE_LENGTH = 1000;

// Reads `line` (without its line end) as exactly values.size() numbers separated by commas, with
// optional spaces or tabs around each. Gives the empty text when the line is good, with the
// numbers stored in `values` in the order typed; otherwise gives the one-line message for the
// user, and `values` may hold some of the line's numbers: it is scratch space until a line is good.
std::string parse_numbers_into(std::string_view line, std::span<Real> values);

// The same for a fixed count of numbers, storing them only when the whole line is good: a refused
// line leaves `values` as they were.
template <std::size_t N>
std::string parse_number_line(std::string_view line, std::array<Real, N>& values) {
  std::array<Real, N> parsed;  // written whole by a good line before it is read
  std::string problem = parse_numbers_into(line, parsed);
  if (problem.empty()) {
    values = parsed;
  }
  return problem;
}

}  // namespace cubic::detail
