// Reading a typed line of numbers by the full rules, and the refusal of a line that breaks them.

#include "console/terminal/number_parse.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "console/terminal/short_number_line.hpp"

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

}  // namespace

std::string parse_numbers_into(std::string_view line, std::span<Real> values) {
  if (read_short_number_line(line, values)) {
    return {};
  }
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
