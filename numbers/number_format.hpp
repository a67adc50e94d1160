// The number format: how the console writes a Real.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "arithmetic/real.hpp"

namespace cubic {

// A sign position ('-' or a space), then digits * 10^(exponent - 6) with digits in [10^6, 10^7)
// (digits 0 for zero, whatever the sign: " 0"), laid out as format_number lays out a Real: in
// fixed notation when 1E-5 <= magnitude < 1E7, else as d.dddddde+XX or d.dddddde-XX with as many
// exponent digits as needed (at least two); trailing zeros of the fraction and a bare decimal
// point are dropped. For values of any magnitude, such as exact roots beyond the Real range.
std::string format_seven_digits(bool negative, std::uint32_t digits, long exponent);

}  // namespace cubic

namespace cubic::detail {

// Room that format_number needs in the caller's buffer. The longest text is 14 characters
// ("-0.00001234567"); the rest is room for the fixed-size copies the formatter makes.
inline constexpr std::size_t NUMBER_TEXT_ROOM = 24;

// A sign position ('-' or a space), then the finite value rounded to 7 significant digits: in
// fixed notation when the rounded magnitude lies in [1E-5, 1E7), otherwise as d.dddddde+XX;
// trailing zeros of the fraction and a bare decimal point are dropped. Both zeros are " 0".
// Writes into `out` (NUMBER_TEXT_ROOM characters) and gives the length of the text.
std::size_t format_number(Real value, char* out);

}  // namespace cubic::detail
