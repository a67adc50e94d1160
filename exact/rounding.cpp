// Where the search for a rounded value starts.
#include "exact/rounding.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "numbers/powers_of_ten.hpp"

namespace cubic::exact::detail {

namespace {

// 10^k for k in [-POWERS, POWERS], by repeated multiplication in long double: far closer than
// the search needs (a start within a few values of the answer). Made on first use, not when the
// program is compiled: where long double is a pair of doubles (ppc64el) the compiler folds no
// such division, and there the powers beyond 1E308 are infinite: a value that would need one gets
// no start, as a value that is no positive number. Not when the program starts either, which the
// default mode would pay for.
std::array<long double, 2 * POWERS + 1> make_powers_of_ten() {
  std::array<long double, 2 * POWERS + 1> powers{};
  powers[POWERS] = 1;
  for (int k = 1; k <= POWERS; ++k) {
    powers[POWERS + k] = powers[POWERS + k - 1] * 10;
    powers[POWERS - k] = powers[POWERS - k + 1] / 10;
  }
  return powers;
}

constexpr double LOG10_2 = 0.30102999566398120;

// The number of the value of seven digits `digits` (rounded from 10^6 times the value's mantissa,
// which may reach 10^7) times 10^(exponent - 6), at the digits asked.
std::int64_t digits_near(long long digits, long exponent,
                         const Numbering<std::int64_t>& numbering) {
  if (digits >= 10'000'000) {
    digits /= 10;
    ++exponent;
  }
  digits = digits < 1'000'000 ? 1'000'000 : digits;
  for (int k = numbering.digits; k < 7; ++k) {
    digits /= 10;
  }
  return numbering.number(digits, exponent);
}

}  // namespace

long double power_of_ten(long k) {
  static const std::array<long double, 2 * POWERS + 1> POWERS_OF_TEN = make_powers_of_ten();
  return POWERS_OF_TEN[static_cast<std::size_t>(k + POWERS)];
}

std::int64_t number_near(double approximation, const Numbering<std::int64_t>& numbering) {
  if (!(approximation > 0) || !std::isfinite(approximation)) {
    return 0;
  }
  // Within the powers of ten that a double holds exactly, all in doubles: the long doubles' steps
  // below cost several times as much, for a start that differs at most where the scaled value
  // lies within a rounding of halfway between two numbers.
  if (approximation >= 1e-15 && approximation < 1e22) {
    const auto bits = std::bit_cast<std::uint64_t>(approximation);
    const long binary_exponent = static_cast<long>((bits >> 52) & 0x7ff) - 1023;
    long exponent = static_cast<long>(std::floor(static_cast<double>(binary_exponent) * LOG10_2));
    // 10^(exponent + 1) > approximation, by a comparison of the scaled value with 10^7.
    auto scaled_by = [&](long k) {
      return k >= 0 ? approximation * EXACT_DOUBLE_POWERS_OF_TEN[static_cast<std::size_t>(k)]
                    : approximation / EXACT_DOUBLE_POWERS_OF_TEN[static_cast<std::size_t>(-k)];
    };
    double scaled = scaled_by(6 - exponent);
    if (scaled >= 1e7) {
      ++exponent;
      scaled = scaled_by(6 - exponent);
    }
    return digits_near(static_cast<long long>(scaled + 0.5), exponent, numbering);
  }
  // The decimal exponent from the binary one (log10 2 = 0.30103), then corrected by a comparison.
  int binary = 0;
  std::frexp(approximation, &binary);
  long exponent = static_cast<long>(std::floor((binary - 1) * LOG10_2));
  if (exponent + 1 <= 308 && approximation >= power_of_ten(exponent + 1)) {
    ++exponent;
  }
  const long double scaled = approximation * power_of_ten(6 - exponent);
  if (!std::isfinite(scaled)) {
    return 0;
  }
  return digits_near(std::llround(scaled), exponent, numbering);
}

}  // namespace cubic::exact::detail
