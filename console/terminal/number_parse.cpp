#include "console/terminal/number_parse.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace cubic::detail {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view field) {
  while (!field.empty() && is_blank(field.front())) {
    field.remove_prefix(1);
  }
  while (!field.empty() && is_blank(field.back())) {
    field.remove_suffix(1);
  }
  return field;
}

// A decimal number: optional sign, digits with an optional point (at least one digit in all),
// optional exponent. Nothing else: no "inf", "nan", hexadecimal or digit groups.
bool is_decimal_number(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  std::size_t mantissa_digits = 0;
  while (i < n && is_digit(text[i])) {
    ++i;
    ++mantissa_digits;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i])) {
      ++i;
      ++mantissa_digits;
    }
  }
  if (mantissa_digits == 0) {
    return false;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      ++i;
    }
    std::size_t exponent_digits = 0;
    while (i < n && is_digit(text[i])) {
      ++i;
      ++exponent_digits;
    }
    if (exponent_digits == 0) {
      return false;
    }
  }
  return i == n;
}

// Whether a decimal number that does not fit in a Real is too large rather than too close to 0.
// Such a number lies beyond 3.4E38 or below 7E-46 in magnitude, so the sign of the power of ten of
// its leading non-zero digit decides.
bool is_too_large(std::string_view number) {
  std::size_t i = (number[0] == '+' || number[0] == '-') ? 1 : 0;
  const std::size_t mantissa_end = std::min(number.find_first_of("eE"), number.size());
  const std::string_view mantissa = number.substr(i, mantissa_end - i);
  const long whole_digits = static_cast<long>(std::min(mantissa.find('.'), mantissa.size()));

  long power = 0;  // of the leading non-zero digit
  long digit_index = 0;
  bool leading_found = false;
  for (const char c : mantissa) {
    if (c == '.') {
      continue;
    }
    if (c != '0') {
      power = whole_digits - 1 - digit_index;
      leading_found = true;
      break;
    }
    ++digit_index;
  }
  if (!leading_found) {
    return false;  // zero always fits
  }

  long exponent = 0;
  i = mantissa_end + 1;
  if (i < number.size()) {
    const bool negative = number[i] == '-';
    if (number[i] == '+' || number[i] == '-') {
      ++i;
    }
    for (; i < number.size(); ++i) {
      // Saturates far beyond any digit count a line can hold, so the sum's sign stays right.
      exponent = std::min(exponent * 10 + (number[i] - '0'), 1000000L);
    }
    if (negative) {
      exponent = -exponent;
    }
  }
  return power + exponent >= 0;
}

// A decimal number (already known to be one) of at most seven significant digits whose power of
// ten lies within +-10, as people type coefficients: the digits N and the power K are exact as
// Reals (N < 2^24, 10^|K| <= 10^10 = 2^10 * 5^10 with 5^10 < 2^24), so one IEEE multiplication or
// division gives the correctly rounded value, as the general conversion would, in a fraction of
// its time. Gives false for every other number, which then takes the general conversion.
bool short_decimal(std::string_view number, Real& value) {
  static constexpr Real EXACT_POWERS[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                            1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  std::size_t i = 0;
  const bool negative = number[0] == '-';
  if (number[0] == '+' || number[0] == '-') {
    ++i;
  }
  std::uint32_t n = 0;
  int significant = 0;
  int power = 0;
  bool after_point = false;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    if (number[i] == '.') {
      after_point = true;
      continue;
    }
    const auto digit = static_cast<std::uint32_t>(number[i] - '0');
    if (n != 0 || digit != 0) {
      if (++significant > 7) {
        return false;
      }
      n = n * 10 + digit;
    }
    power -= after_point ? 1 : 0;
  }
  if (i < number.size()) {  // the exponent: more than two digits can never be short
    const std::string_view exponent = number.substr(i + 1);
    const bool exponent_negative = exponent[0] == '-';
    const std::string_view exponent_digits =
        exponent[0] == '+' || exponent[0] == '-' ? exponent.substr(1) : exponent;
    if (exponent_digits.size() > 2) {
      return false;
    }
    int e = 0;
    for (const char c : exponent_digits) {
      e = e * 10 + (c - '0');
    }
    power += exponent_negative ? -e : e;
  }
  if (power < -10 || power > 10) {
    return false;
  }
  const Real digits = static_cast<Real>(n);  // exact: n < 10^7
  const Real magnitude = power >= 0 ? digits * EXACT_POWERS[power] : digits / EXACT_POWERS[-power];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

std::string parse_numbers_into(std::string_view line, std::span<Real> values) {
  if (line.size() > MAX_LINE_LENGTH) {
    return "The line is longer than " + std::to_string(MAX_LINE_LENGTH) + " characters.";
  }
  std::size_t found = 0;
  if (!trim(line).empty()) {
    found = 1;
    for (const char c : line) {
      found += (c == ',');
    }
  }
  if (found != values.size()) {
    return "Please type " + std::to_string(values.size()) + " numbers separated by commas (found " +
           std::to_string(found) + ").";
  }

  std::size_t index = 0;
  std::size_t start = 0;
  while (index < values.size()) {
    const std::size_t comma = line.find(',', start);
    const std::size_t stop = comma == std::string_view::npos ? line.size() : comma;
    std::string_view field = trim(line.substr(start, stop - start));
    start = stop + 1;
    auto problem = [&](const char* what) { return "Value " + std::to_string(index + 1) + what; };
    if (!is_decimal_number(field)) {
      return problem(" is not a number.");
    }
    Real value = 0;
    if (short_decimal(field, value)) {
      values[index++] = value;
      continue;
    }
    std::string_view digits = field[0] == '+' ? field.substr(1) : field;  // from_chars takes no '+'
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
      return problem(is_too_large(field) ? " is too large." : " is too close to 0.");
    }
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
      return problem(" is not a number.");
    }
    values[index++] = value;
  }
  return {};
}

}  // namespace cubic::detail
