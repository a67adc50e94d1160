#include "console/arithmetic/kernels.hpp"

#include <bit>
#include <cstdint>

#include "console/arithmetic/cube_root_table.hpp"

namespace cubic::detail {

// ---- Cosine on [0, 3.2] -------------------------------------------------------------------------
//
// Three ranges, each reduced to an argument v with |v| <= 0.7858 by an exact shift:
//   x in [0, 0.785):     cos x =  C(x)
//   x in [0.785, 2.356): cos x = -S(x - pi/2)
//   x in [2.356, 3.2]:   cos x = -C(x - pi)
// with the Taylor polynomials C(v) = sum_{k=0..8} (-1)^k v^2k / (2k)! and
// S(u) = sum_{k=0..8} (-1)^k u^(2k+1) / (2k+1)!. Their truncation errors, v^18/18! and u^19/19!,
// stay below 2^-57 relative to C and S for |v| <= 0.786.
//
// The shift: pi/2 and pi are held as hi + lo, within 2^-107 relative. x - hi is exact (Sterbenz:
// hi/2 <= x <= 2 hi on each range), and subtracting lo rounds once. The Real nearest to pi/2 is
// still 4.4E-8 away from it, so the reduced argument keeps a relative error of about 2^-53, which
// S carries into the result unchanged; through C it is damped by v^2.
//
// The terms shrink by a factor of at least 12 each, so the rounding errors of the evaluation stay
// within a few double ulps. Over every Real in [0, 3.2], against MPFR: at most 3.16 * 2^-53
// relative. Stated bound: 2^-50.

namespace {

constexpr double PI_HI = 0x1.921fb54442d18p+1;   // pi rounded to double
constexpr double PI_LO = 0x1.1a62633145c07p-53;  // pi - PI_HI, rounded
constexpr double HALF_PI_HI = 0x1.921fb54442d18p+0;
constexpr double HALF_PI_LO = 0x1.1a62633145c07p-54;

// 1 - v^2/2! + v^4/4! - ... + v^16/16!, by Estrin's scheme in z = v^2: pairs of coefficients
// first, then powers of z, so that the dependent chain is four steps long instead of nine.
double cos_polynomial(double v) {
  const double z = v * v;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double p0 = 1.0 + z * (-1.0 / 2);
  const double p1 = 1.0 / 24 + z * (-1.0 / 720);
  const double p2 = 1.0 / 40320 + z * (-1.0 / 3628800);
  const double p3 = 1.0 / 479001600 + z * (-1.0 / 87178291200);
  const double q0 = p0 + z2 * p1;
  const double q1 = p2 + z2 * p3;
  return (q0 + z4 * q1) + (z4 * z4) * (1.0 / 20922789888000);
}

// u - u^3/3! + u^5/5! - ... + u^17/17!, as u + u z T(z) with T by Estrin's scheme.
double sin_polynomial(double u) {
  const double z = u * u;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double p0 = -1.0 / 6 + z * (1.0 / 120);
  const double p1 = -1.0 / 5040 + z * (1.0 / 362880);
  const double p2 = -1.0 / 39916800 + z * (1.0 / 6227020800);
  const double p3 = -1.0 / 1307674368000 + z * (1.0 / 355687428096000);
  const double tail = (p0 + z2 * p1) + z4 * (p2 + z2 * p3);
  return u + (u * z) * tail;
}

}  // namespace

double cos_kernel(Real x) {
  const double d = x;
  if (d < 0.785) {
    return cos_polynomial(d);
  }
  if (d < 2.356) {
    return -sin_polynomial((d - HALF_PI_HI) - HALF_PI_LO);
  }
  return -cos_polynomial((d - PI_HI) - PI_LO);
}

// ---- Power with exponent ONE_THIRD --------------------------------------------------------------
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

double pow_one_third_kernel(Real x) {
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

}  // namespace cubic::detail
