// Most coefficient lines are a few short decimals. The full rules take a line apart field by
// field, test each field's form and then convert it; for these lines one pass over the bytes does
// all three, and the value comes from two IEEE roundings instead of the general conversion:
// - The digits N < 2^53 and the power of ten 10^|K| <= 10^22 = 2^22 * 5^22 (5^22 < 2^53) are
//   exact as doubles, so v = N * 10^K or N / 10^-K, rounded once, is the decimal correctly
//   rounded to a double. A non-zero v lies between 1E-22 and 2^53 * 1E22 < 1E38: within the
//   normal Reals.
// - Narrowing v to a Real rounds again. The halfway points between neighbouring normal Reals are
//   doubles, and rounding is monotone, so v lies on the same side of each of them as the decimal
//   does, or on one. Unless v is such a point, the Real nearest to v is the Real nearest to the
//   decimal: the correctly rounded value, as the library's conversion gives it. A v that is a
//   halfway point goes to the full rules.
// Every line this accepts is a good line under the full rules, with the same values
// (tests/short_number_line_test.cpp compares both with the library's conversion).
#include "console/terminal/short_number_line.hpp"

#include <bit>
#include <cstdint>

#include "console/terminal/number_parse.hpp"

namespace cubic::detail {

namespace {

constexpr double EXACT_POWERS[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MAX_POWER = 22;
constexpr std::uint64_t DIGITS_LIMIT = std::uint64_t{1} << 53;
constexpr int MAX_DIGITS = 19;  // more could overflow the 64-bit number of the digits

// A double's fraction bits below a Real's: only the top one set is a halfway point.
constexpr std::uint64_t BELOW_REAL = (std::uint64_t{1} << 29) - 1;
constexpr std::uint64_t HALFWAY = std::uint64_t{1} << 28;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The digit of `c`, or 10 or more when `c` is no digit.
unsigned digit_of(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

// N * 10^power as a Real, or false where two roundings might not give the correctly rounded
// value.
bool exact_value(std::uint64_t n, int power, Real& magnitude) {
  if (n == 0) {
    magnitude = 0;
    return true;
  }
  const auto digits = static_cast<double>(n);  // exact: n < 2^53
  const double v = power >= 0 ? digits * EXACT_POWERS[power] : digits / EXACT_POWERS[-power];
  if ((std::bit_cast<std::uint64_t>(v) & BELOW_REAL) == HALFWAY) {
    return false;
  }
  magnitude = static_cast<Real>(v);
  return true;
}

}  // namespace

bool read_short_number_line(std::string_view line, std::span<Real> values) {
  if (line.size() > MAX_LINE_LENGTH || values.empty()) {
    return false;
  }
  const char* p = line.data();
  const char* const end = p + line.size();
  for (std::size_t index = 0; index < values.size(); ++index) {
    while (p != end && is_blank(*p)) {
      ++p;
    }
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) {
      ++p;
    }
    std::uint64_t n = 0;
    int digits = 0;
    int power = 0;
    for (unsigned d = 0; p != end && (d = digit_of(*p)) < 10; ++p, ++digits) {
      n = n * 10 + d;
    }
    if (p != end && *p == '.') {
      ++p;
      for (unsigned d = 0; p != end && (d = digit_of(*p)) < 10; ++p, ++digits, --power) {
        n = n * 10 + d;
      }
    }
    if (digits == 0 || digits > MAX_DIGITS || n >= DIGITS_LIMIT) {
      return false;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
      ++p;
      const bool exponent_negative = p != end && *p == '-';
      if (p != end && (*p == '-' || *p == '+')) {
        ++p;
      }
      int exponent = 0;
      int exponent_digits = 0;
      for (unsigned d = 0; p != end && (d = digit_of(*p)) < 10 && exponent_digits < 3;
           ++p, ++exponent_digits) {
        exponent = exponent * 10 + static_cast<int>(d);
      }
      if (exponent_digits == 0 || exponent_digits > 2) {
        return false;
      }
      power += exponent_negative ? -exponent : exponent;
    }
    if (power < -MAX_POWER || power > MAX_POWER) {
      return false;
    }
    while (p != end && is_blank(*p)) {
      ++p;
    }
    if (index + 1 == values.size()) {
      if (p != end) {
        return false;
      }
    } else if (p == end || *p++ != ',') {
      return false;
    }

    Real magnitude = 0;
    if (!exact_value(n, power, magnitude)) {
      return false;
    }
    values[index] = negative ? -magnitude : magnitude;
  }
  return true;
}

}  // namespace cubic::detail
