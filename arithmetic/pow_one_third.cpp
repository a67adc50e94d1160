// real_pow_one_third: x to the power ONE_THIRD for a Real x >= 0, correctly rounded; 0 for x = 0.
//
// ONE_THIRD is 11184811 / 2^25, the Real just above 1/3, and the power rounded here is exactly
// that one, not a cube root. For 2^-149 <= x < 2^128 the result lies between about 2^-50 and 2^43,
// far from overflow and underflow. The fast path is the project's own kernel below (error below
// 2^-50, plain double arithmetic in a fixed order, so the same bits on every IEEE machine); the
// rounding test of rounding.hpp takes its narrowed value when that is safe, and the exception table
// pow_one_third_exceptions.hpp holds the correctly rounded results of the rest.
#include <bit>
#include <cmath>
#include <cstdint>

#include "arithmetic/arithmetic.hpp"
#include "arithmetic/pow_one_third_exceptions.hpp"
#include "arithmetic/pow_one_third_table.hpp"
#include "arithmetic/rounding.hpp"

namespace cubic {

namespace detail {

// ---- The kernel: power with exponent ONE_THIRD --------------------------------------------------
//
// The power is taken for the exponent a = ONE_THIRD = 11184811 / 2^25 itself. x = 2^e m with
// m in [1, 2), so
//   x^a = 2^(e a) * r^(-a) * (m r)^a = c (1 + h)^a = c + (c h) B(h),
// where r is a table entry picked by the top 7 bits of m (pow_one_third_table.hpp, from MPFR):
// m r and h = m r - 1 are exact, |h| <= 0.0040, and (1 + h)^a - 1 = h B(h) is its binomial series
// to h^6, truncated at |binom(a, 7)| h^7 < 2^-61. 2^(e a) comes from a table over every exponent
// of a Real, -149 to 127, so no logarithm or exponential is needed. The scale c = 2^(e a) r^(-a)
// is formed while the series runs, and c h as soon as h is known, so that after the series only a
// product and a sum remain.
//
// What remains is rounding: r^(-a), 2^(e a) and the six coefficients are the doubles nearest to
// their values, and c carries their error and its own rounding, at most 2 * 2^-53; the final sum
// adds one more. The term (c h) B(h) is below 0.0014 c, so the few roundings inside it weigh
// little. Over every 97th positive Real, against MPFR: at most 3.53 * 2^-53 relative.
// Stated bound: 2^-50. Every result lies in [2^-50, 2^43], far from overflow and underflow.

// The kernel, and the whole fast path: x^ONE_THIRD for finite x > 0. An infinite or NaN x is
// given back as it is, so that no table is read out of its bounds; -infinity too, whose exponent
// would index 2^(e a) far beyond its table.
double fast_double_pow_one_third(Real x) {
  if (!(std::fabs(x) < INFINITY)) {
    return x;
  }
  // A Real, subnormal or not, is a normal double: its exponent and significand come from the bits.
  const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(x));
  const int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  const double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  const PowOneThirdEntry& entry = POW_ONE_THIRD_TABLE[(bits >> 45) & 127];

  const double h = m * entry.r - 1.0;  // exact
  // B(h) = b1 + b2 h + ... + b6 h^5 by Estrin's scheme.
  const double h2 = h * h;
  const double h4 = h2 * h2;
  const double r0 = BINOMIAL[0] + h * BINOMIAL[1];
  const double r1 = BINOMIAL[2] + h * BINOMIAL[3];
  const double r2 = BINOMIAL[4] + h * BINOMIAL[5];
  const double c = entry.r_power * TWO_TO_THE[e + 149];
  return c + (c * h) * ((r0 + h2 * r1) + h4 * r2);
}

}  // namespace detail

Real real_pow_one_third(Real x) {
  // Yes, we're comparing floats for equality: both zeros give +0, which pow(-0, y) would too,
  // but without a call.
  if (x == 0) {
    return 0;
  }
  return detail::correctly_rounded<detail::fast_double_pow_one_third,
                                   detail::POW_ONE_THIRD_EXCEPTIONS>(x);
}

}  // namespace cubic
