// Where the search for a rounded value starts.
#include "exact/rounding.hpp"

#include <array>
#include <cmath>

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

}  // namespace

long double power_of_ten(long k) {
  static const std::array<long double, 2 * POWERS + 1> POWERS_OF_TEN = make_powers_of_ten();
  return POWERS_OF_TEN[static_cast<std::size_t>(k + POWERS)];
}

std::int64_t number_near(double approximation, const Numbering<std::int64_t>& numbering) {
  if (!(approximation > 0) || !std::isfinite(approximation)) {
    return 0;
  }
  // The decimal exponent from the binary one (log10 2 = 0.30103), then corrected by a comparison.
  int binary = 0;
  std::frexp(approximation, &binary);
  long exponent = static_cast<long>(std::floor((binary - 1) * 0.30102999566398120));
  if (exponent + 1 <= 308 && approximation >= power_of_ten(exponent + 1)) {
    ++exponent;
  }
  const long double scaled = approximation * power_of_ten(6 - exponent);
  if (!std::isfinite(scaled)) {
    return 0;
  }
  long long digits = std::llround(scaled);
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

}  // namespace cubic::exact::detail
