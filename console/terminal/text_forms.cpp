#include "console/terminal/text_forms.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace cubic::detail {

// ---- Numbers out --------------------------------------------------------------------------------

namespace {

// A non-zero magnitude rounded to seven significant digits: digits * 10^(exponent - 6), with
// digits in [10^6, 10^7).
struct SevenDigits {
  std::uint32_t digits;
  int exponent;
};

constexpr std::uint64_t POWERS_OF_TEN[13] = {
    1,        10,        100,        1000,        10000,        100000,       1000000,
    10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000};

// m * 10^k / 2^s rounded to nearest, ties to even; m * 10^k < 2^64 for the ranges used below.
std::uint64_t scaled(std::uint64_t m, int k, int s) {
  const std::uint64_t x = m * POWERS_OF_TEN[k];
  if (s == 0) {
    return x;
  }
  const std::uint64_t quotient = x >> s;
  const std::uint64_t rest = x & ((std::uint64_t{1} << s) - 1);
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  return quotient + (rest > half || (rest == half && (quotient & 1) != 0) ? 1 : 0);
}

// The magnitudes that print in fixed form, in exact integer arithmetic: several times faster than
// the general conversion, and the same digits. A normal Real is m * 2^-s with m < 2^24; from
// 2^-17 to 2^23, s lies in [1, 40] and the decimal exponent E in [-6, 6], so m * 10^(6 - E) stays
// below 2^24 * 10^12 < 2^64 and the division by 2^s is a shift. E is E0 = floor(b log10 2) or
// E0 + 1 for a magnitude in [2^b, 2^(b+1)). Gives false where the rounded value needs the
// exponent form, or lies outside this range.
bool fixed_seven_digits(Real magnitude, SevenDigits& out) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const int b = static_cast<int>(bits >> 23) - 127;
  if (b < -17 || b > 22) {
    return false;
  }
  const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  const int s = 23 - b;             // magnitude = m / 2^s
  int exponent = (b * 1233) >> 12;  // floor(b log10 2) for |b| < 100: 1233 / 4096 = 0.301025
  std::uint64_t digits = scaled(m, 6 - exponent, s);
  if (digits >= 10000000) {
    ++exponent;  // E0 + 1, taken again from the exact value so that it is rounded only once
    if (exponent > 6) {
      return false;
    }
    digits = scaled(m, 6 - exponent, s);
    if (digits >= 10000000) {  // 9999999.5 and the like round up to the next power of ten
      digits /= 10;
      ++exponent;
    }
  }
  if (exponent < -5 || exponent > 6) {
    return false;
  }
  out = {static_cast<std::uint32_t>(digits), exponent};
  return true;
}

// The same for any finite non-zero magnitude, from the library's correctly rounded conversion.
SevenDigits library_seven_digits(Real magnitude) {
  char sci[16];  // "d.dddddde+XX": a Real's decimal exponent lies between -45 and 38
  std::to_chars(sci, sci + sizeof sci, double{magnitude}, std::chars_format::scientific, 6);
  std::uint32_t digits = static_cast<std::uint32_t>(sci[0] - '0');
  for (int i = 2; i < 8; ++i) {
    digits = digits * 10 + static_cast<std::uint32_t>(sci[i] - '0');
  }
  const int exponent = (sci[9] == '-' ? -1 : 1) * ((sci[10] - '0') * 10 + (sci[11] - '0'));
  return {digits, exponent};
}

}  // namespace

std::string format_number(Real value, bool library_digits_only) {
  const char sign = std::signbit(value) && value != 0 ? '-' : ' ';
  if (value == 0) {
    return {sign, '0'};
  }
  const Real magnitude = std::fabs(value);
  SevenDigits rounded{};
  if (library_digits_only || !fixed_seven_digits(magnitude, rounded)) {
    rounded = library_seven_digits(magnitude);
  }
  const int exponent = rounded.exponent;
  char digits[7];
  for (int i = 6, d = static_cast<int>(rounded.digits); i >= 0; --i, d /= 10) {
    digits[i] = static_cast<char>('0' + d % 10);
  }
  int kept = 7;  // significant digits left once trailing zeros are dropped
  while (kept > 1 && digits[kept - 1] == '0') {
    --kept;
  }

  char out[24];  // at most "-0.00001234567" or "-1.234567e-45"
  int n = 0;
  out[n++] = sign;
  auto put_digits = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      out[n++] = digits[i];
    }
  };
  if (exponent >= 0 && exponent < 7) {
    put_digits(0, exponent + 1);  // the whole part keeps its zeros
    if (kept > exponent + 1) {
      out[n++] = '.';
      put_digits(exponent + 1, kept);
    }
  } else if (exponent < 0 && exponent >= -5) {
    out[n++] = '0';
    out[n++] = '.';
    for (int zeros = -exponent - 1; zeros > 0; --zeros) {
      out[n++] = '0';
    }
    put_digits(0, kept);
  } else {
    put_digits(0, 1);
    if (kept > 1) {
      out[n++] = '.';
      put_digits(1, kept);
    }
    out[n++] = 'e';  // "e+07", "e-06", "e-45": at least two digits
    out[n++] = exponent < 0 ? '-' : '+';
    out[n++] = static_cast<char>('0' + std::abs(exponent) / 10);
    out[n++] = static_cast<char>('0' + std::abs(exponent) % 10);
  }
  return std::string(out, static_cast<std::size_t>(n));
}

// ---- Numbers in ---------------------------------------------------------------------------------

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

std::string parse_number_line(std::string_view line, std::span<Real> values) {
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

  std::array<Real, 16> parsed;  // only the first values.size(), each written before it is read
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
      parsed[index++] = value;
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
    parsed[index++] = value;
  }
  std::copy_n(parsed.begin(), values.size(), values.begin());
  return {};
}

std::string printable(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (const char c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      out += "M-";
      byte &= 0x7f;
    }
    if (byte < 0x20 || byte == 0x7f) {
      out += '^';
      out += static_cast<char>(byte ^ 0x40);
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace cubic::detail
