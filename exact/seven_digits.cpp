/*
 * Scales an approximation by its decimal exponent to seven whole digits, then numbers and clamps
 * the result.
 */
#include "exact/seven_digits.hpp"

#include <cmath>

namespace cubic::exact::detail {

std::int64_t number_near(double approximation) {
  // Written as a negation so that NaN, which fails every ordering comparison, also returns 0.
  if (!(approximation > 0) || !std::isfinite(approximation)) {
    return 0;
  }
  long exponent = static_cast<long>(std::floor(std::log10(approximation)));
  long long digits =
      std::llround(approximation * std::pow(10.0, static_cast<double>(6 - exponent)));
  // Rounding can carry: 9.9999996 gives 10'000'000, which becomes digits 1'000'000 with exponent
  // 1.
  if (digits >= 10'000'000) {
    digits /= 10;
    ++exponent;
  }
  if (digits < FIRST_DIGITS) {
    digits = FIRST_DIGITS;
  }
  const std::int64_t number = number_of(static_cast<std::uint32_t>(digits), exponent);
  return number < LOWEST_NUMBER ? LOWEST_NUMBER : number > HIGHEST_NUMBER ? HIGHEST_NUMBER : number;
}

}  // namespace cubic::exact::detail
