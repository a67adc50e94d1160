// Numbers in: how a typed line of numbers is read, each number both exactly as typed and as the
// Real nearest to it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "arithmetic/real.hpp"

namespace cubic {

// A number exactly as typed: (-1)^negative * D * 10^(exponent - fraction.size()), where D is the
// whole number whose digits are those of `whole` followed by those of `fraction` (leading zeros
// included). At least one of the two holds a digit. The views point into the line that was read.
// Left uninitialised when made, like a Real: the reader writes every member of a number it takes,
// and a line is read for every equation.
struct DecimalNumber {
  bool negative;
  std::string_view whole;     // the digits before the point
  std::string_view fraction;  // the digits after the point
  // The typed exponent, saturated at +-EXPONENT_LIMIT: beyond that no line's digits could bring
  // the number back into the range of a Real, so every larger exponent is refused alike.
  long exponent;

  static constexpr long EXPONENT_LIMIT = 1000000;
};

// One number of a good line: the decimal as typed and the Real nearest to it (round to nearest,
// ties to even).
struct Number {
  DecimalNumber decimal;
  Real value;
};

// Which numbers a line may hold: those whose nearest Real is finite and, unless they are zero, not
// zero (the default mode's); or, for the exact solver, which holds every coefficient as typed,
// those whose magnitude lies between 1E-10000 and 1E+10000, both included (or zero). There a
// number beyond the Real's range takes as its Real the largest finite Real or the smallest
// non-zero one, of its sign, which says no more than that it is not zero.
enum class NumberRange { Real, Exact };
inline constexpr long EXACT_RANGE_POWER = 10000;

// Reads `line` (without its line end) as exactly numbers.size() numbers separated by commas, with
// optional spaces or tabs around each: an optional sign, digits with an optional point (at least
// one digit in all) and an optional exponent; nothing else, so no "inf", "nan", hexadecimal or
// digit groups. A number beyond `range` is refused too. Gives the empty text when the line is good,
// with `numbers` in the order typed; otherwise the one-line message for the user, naming the first
// fault, and `numbers` is scratch space. The length of the line is not limited here: that is the
// business of whoever reads lines.
std::string parse_numbers(std::string_view line, std::span<Number> numbers,
                          NumberRange range = NumberRange::Real);

namespace detail {

// The texts with which a line of numbers is refused, made in one place so that every reader of
// lines and every check of them says the same.
enum class NumberFault { NotANumber, TooLarge, TooCloseToZero };
std::string line_too_long_text(std::size_t limit);
std::string wrong_count_text(std::size_t wanted, std::size_t found);
std::string number_fault_text(std::size_t position, NumberFault fault);  // position from 1

}  // namespace detail

}  // namespace cubic
