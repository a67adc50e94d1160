// real_pow_one_third: x to the power ONE_THIRD for a Real x >= 0, correctly rounded; 0 for x = 0.
//
// ONE_THIRD is 11184811 / 2^25, the Real just above 1/3, and the power rounded here is exactly
// that one, not a cube root. For 2^-149 <= x < 2^128 the result lies between about 2^-50 and 2^43,
// far from overflow and underflow. The fast path is the project's own kernel below (error below
// 2^-50, the same bits on every machine, cheaper than the platform's pow); the rounding test of
// rounding.hpp takes its narrowed value when that is safe, and MPFR decides the rest.
#include <bit>
#include <cstdint>

#include "console/arithmetic/arithmetic.hpp"
#include "console/arithmetic/cube_root_table.hpp"
#include "console/arithmetic/rounding.hpp"

namespace cubic {

namespace detail {

// ---- The kernel: power with exponent ONE_THIRD --------------------------------------------------
//
// ONE_THIRD = 11184811 / 2^25 = 1/3 + 1/(3 * 2^25), so x^ONE_THIRD = cbrt(x) * exp(t) with
// t = ln(x) / (3 * 2^25); |ln x| <= 103.3 for every Real, so |t| <= 1.03E-6.
//
// Cube root: x = 2^e * m with m in [1, 2) and e = 3q + rho, rho in {0, 1, 2}, so
//   cbrt(x) = 2^q * 2^(rho/3) * (m r)^(1/3) * r^(-1/3),
// where r is a table entry (cube_root_table.hpp) picked by the top 7 bits of m. m r and h = m r - 1
// are exact, |h| <= 0.0040, and (1 + h)^(1/3) is its binomial series to h^6, truncated at
// |binom(1/3, 7)| h^7 < 2^-61.
//
// Correction: exp(t) = 1 + t + t^2/2 within t^3/6 < 2^-61. ln x = e ln 2 - ln r + ln(1 + h), with
// ln(1 + h) = h - h^2/2 + h^3/3 within h^4/4 < 2^-33; errors in ln x reach the result divided by
// 3 * 2^25, so they stay below 2^-58.
//
// What remains is rounding: 2^(rho/3) and r^(-1/3) are the doubles nearest to their values, and
// the sum 1 + p and three products round once each, about 6 * 2^-53 in all. Over every 7th
// positive Real, against MPFR: at most 5.34 * 2^-53 relative. Stated bound: 2^-50.
//
// Every result lies in [2^-50, 2^43], so the scaling by 2^q is exact.

namespace {

constexpr double CBRT_OF_TWO_TO[3] = {1.0, 0x1.428a2f98d728bp+0,
                                      0x1.965fea53d6e3dp+0};  // 2^(rho/3)
constexpr double LN_2 = 0x1.62e42fefa39efp-1;
constexpr double ONE_THIRD_EXCESS = 1.0 / (3.0 * 33554432.0);  // 1/(3 * 2^25), rounded

}  // namespace

// The kernel, and the whole fast path: x^ONE_THIRD for finite x > 0.
double fast_double_pow_one_third(Real x) {
  // A Real, subnormal or not, is a normal double: its exponent and significand come from the bits.
  const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(x));
  const int e = static_cast<int>(bits >> 52) - 1023;
  const double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  const CubeRootEntry& entry = CUBE_ROOT_TABLE[(bits >> 45) & 127];

  const double h = m * entry.r - 1.0;  // exact
  // (1 + h)^(1/3) - 1 = h (c1 + c2 h + ... + c6 h^5), the inner polynomial by Estrin's scheme.
  const double h2 = h * h;
  const double h4 = h2 * h2;
  const double r0 = 1.0 / 3 + h * (-1.0 / 9);
  const double r1 = 5.0 / 81 + h * (-10.0 / 243);
  const double r2 = 22.0 / 729 + h * (-154.0 / 6561);
  const double p = h * ((r0 + h2 * r1) + h4 * r2);
  const double cbrt_m = (1.0 + p) * entry.cbrt_r;

  const int q = e >= 0 ? e / 3 : -((2 - e) / 3);  // floor(e / 3)
  const int rho = e - 3 * q;

  const double log_1p_h = h * (1.0 + h * (-1.0 / 2 + h * (1.0 / 3)));
  const double ln_x = e * LN_2 + (entry.log_r + log_1p_h);
  const double t = ln_x * ONE_THIRD_EXCESS;
  const double correction = 1.0 + t * (1.0 + t * 0.5);

  // 2^q 2^(rho/3) is exact, and its product with the correction is formed beside the polynomial,
  // so that only one product follows the polynomial.
  const double two_to_q = std::bit_cast<double>(static_cast<std::uint64_t>(q + 1023) << 52);
  const double scale = (CBRT_OF_TWO_TO[rho] * two_to_q) * correction;
  return cbrt_m * scale;
}

}  // namespace detail

Real real_pow_one_third(Real x) {
  // Yes, we're comparing floats for equality: both zeros give +0, which pow(-0, y) would too,
  // but without a call.
  if (x == 0) {
    return 0;
  }
  return detail::correctly_rounded<detail::fast_double_pow_one_third, detail::slow_pow_one_third>(
      x);
}

}  // namespace cubic
