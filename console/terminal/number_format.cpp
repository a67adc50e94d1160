#include "console/terminal/number_format.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace cubic::detail {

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

}  // namespace cubic::detail
