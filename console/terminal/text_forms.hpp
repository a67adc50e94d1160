// The textual forms of the console: how a Real is written and how a typed line of numbers is read.
// Pure functions, kept apart from the descriptors so that they can be tested as tables.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "console/arithmetic/real.hpp"

namespace cubic::detail {

// The longest line that read_numbers considers, line end excluded.
inline constexpr std::size_t MAX_LINE_LENGTH = 1000;

// A sign position ('-' or a space), then the value rounded to 7 significant digits: in fixed
// notation when the rounded magnitude lies in [1E-5, 1E7), otherwise as d.dddddde+XX; trailing
// zeros of the fraction and a bare decimal point are dropped. Both zeros are " 0".
// library_digits_only takes the seven digits from the library's general conversion alone, as the
// reference that the faster exact path is tested against.
std::string format_number(Real value, bool library_digits_only = false);

// Reads `line` (without its line end) as exactly values.size() numbers separated by commas, with
// optional spaces or tabs around each. Gives the empty text when the line is good and then stores
// the numbers in `values`; otherwise gives the one-line message for the user and leaves `values`
// as they were.
std::string parse_number_line(std::string_view line, std::span<Real> values);

// `line` as a terminal would echo it: control characters in caret form (^C), bytes above 127 as
// M- followed by the form of the low seven bits, so that typed bytes cannot act on the terminal.
std::string printable(std::string_view line);

}  // namespace cubic::detail
