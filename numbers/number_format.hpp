// The number format: how a printed number is held (a sign, significant digits and a power of ten)
// and how it is laid out, for the Reals of the default mode and the exact values of any length.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "arithmetic/real.hpp"

namespace cubic {

// A number as a report prints it: (negative ? -1 : 1) * d1.d2d3...dn * 10^exponent, its digits
// d1...dn significant, the first and the last not 0; zero when it has none (and then it is never
// negative). Up to SHORT_DIGITS digits are held in place, so that the seven digits of the
// default mode are made and laid out without the heap; longer ones, from the exact solver's
// precision, are held in a string.
class PrintedNumber {
 public:
  static constexpr std::size_t SHORT_DIGITS = 7;

  // Not defaulted: an answer's three numbers, made from their defaults as one aggregate, were
  // cleared as a whole with `rep stosq`, whose start-up costs more than the few stores of each
  // member.
  PrintedNumber() {}
  PrintedNumber(PrintedNumber&&) = default;
  PrintedNumber& operator=(PrintedNumber&&) = default;
  PrintedNumber(const PrintedNumber& other) { *this = other; }
  PrintedNumber& operator=(const PrintedNumber& other);
  ~PrintedNumber() = default;

  bool negative() const {
    settle();
    return negative_;
  }
  long exponent() const {
    settle();
    return exponent_;
  }
  bool is_zero() const {
    settle();
    return count_ == 0 && !long_digits_;
  }
  std::string_view digits() const {
    settle();
    return is_short() ? std::string_view(short_digits_, count_) : std::string_view(*long_digits_);
  }
  bool is_short() const { return !long_digits_; }

  // `digits` as written (trailing zeros are dropped here, and a leading zero is not allowed):
  // all zeros or none at all make the number zero.
  void set(bool negative, long exponent, std::string_view digits);
  void set_zero() { set(false, 0, {}); }

  // A Real, to be printed rounded to seven significant digits (round to nearest, ties to even;
  // both zeros are zero). It is held as the Real until its digits are asked for, so that a report
  // that only lays it out makes its digits once, in place (format_number).
  void set_real(Real value) {
    real_ = value;
    held_as_real_ = true;
    long_digits_.reset();
  }
  bool held_as_real() const { return held_as_real_; }
  Real real() const { return real_; }

  // The short form as the formatter makes it: the eight bytes of `word` hold the digit characters,
  // the first in the lowest byte, `count` (1 to SHORT_DIGITS) of them significant and '0' in
  // every byte behind them.
  void set_short(bool negative, long exponent, std::uint64_t word, std::size_t count) const {
    negative_ = negative;
    exponent_ = exponent;
    if constexpr (std::endian::native == std::endian::big) {
      word = __builtin_bswap64(word);
    }
    std::memcpy(short_digits_, &word, sizeof word);
    count_ = static_cast<unsigned char>(count);
    held_as_real_ = false;
  }
  // The short digits as set_short takes them.
  std::uint64_t short_word() const {
    settle();
    std::uint64_t word = 0;
    std::memcpy(&word, short_digits_, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
      word = __builtin_bswap64(word);
    }
    return word;
  }

 private:
  // Makes the digits of a number held as a Real, the first time they are asked for.
  void settle() const {
    if (held_as_real_) {
      settle_real();
    }
  }
  void settle_real() const;

  // The digit form is made from a Real on demand, so it may change in a number that is const.
  // The widest members first, so that no padding falls between them (32 bytes on a 64-bit
  // machine, as the answer holds three).
  mutable long exponent_ = 0;
  // Only for more than SHORT_DIGITS digits: a pointer, so that the short numbers of a pass are
  // made, moved and dropped at the cost of their few bytes.
  std::unique_ptr<std::string> long_digits_;
  mutable char short_digits_[8] = {'0', '0', '0', '0', '0', '0', '0', '0'};
  Real real_ = 0;
  mutable bool held_as_real_ = false;
  mutable bool negative_ = false;
  mutable unsigned char count_ = 0;
};

// The same as a value of its own.
inline PrintedNumber printed_real(Real value) {
  PrintedNumber number;
  number.set_real(value);
  return number;
}

// digits * 10^(exponent - 6) with digits in [10^6, 10^7), or zero when digits is 0: the exact
// solver's seven-digit values.
PrintedNumber printed_seven_digits(bool negative, std::uint32_t digits, long exponent);

// A sign position ('-' or a space), then the number: in fixed notation when 1E-5 <= magnitude <
// 1E7 (exponent -5 to 6), else as d.ddd...e+XX or d.ddd...e-XX with as many exponent digits as
// needed (at least two); the digits as held, so no trailing zero and no bare decimal point.
// Zero is " 0".
std::string format_printed(const PrintedNumber& number);

// The order of two printed numbers by value: negative, zero or positive as a < b, a == b, a > b.
int compare_printed(const PrintedNumber& a, const PrintedNumber& b);

}  // namespace cubic

namespace cubic::detail {

// Room that format_short needs in the caller's buffer: the sign, "0.0000" ahead of the digits, the
// eight bytes that each word store writes, and "e-" with the longest exponent of a long.
inline constexpr std::size_t NUMBER_TEXT_ROOM = 40;

// format_printed of a short number, written into `out` (NUMBER_TEXT_ROOM characters) without the
// heap; gives the length of the text.
std::size_t format_short(const PrintedNumber& number, char* out);

// format_printed(printed_real(value)), written into `out` in the same way.
std::size_t format_number(Real value, char* out);

// The room that format_long needs: the digits, with room for the sign, the point, the zeros
// ahead of the digits or behind them, and the exponent.
inline std::size_t long_text_room(const PrintedNumber& number) {
  return number.digits().size() + NUMBER_TEXT_ROOM;
}

// format_printed of a number of more digits than the short form holds, written into `out`
// (long_text_room characters); gives the length of the text.
std::size_t format_long(const PrintedNumber& number, char* out);

}  // namespace cubic::detail
