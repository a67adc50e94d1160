// real_cos: the cosine of a Real in radians, correctly rounded.
//
// The solver's angles lie in [0, 3.1415932]; there the project's own kernel below (error below
// 2^-50) is the fast path, cheaper than the platform's general cosine and the same on every
// machine. Every other argument takes the platform's double cos.
//
// The platform's double cos of the widened argument (exact) reduces the argument modulo pi/2 with
// enough bits of pi for every double (glibc and the fdlibm family use a Payne-Hanek reduction for
// large arguments), so its error bound holds relative to the result even near the zeros of cos:
// the Real closest to an odd multiple of pi/2 still gives |cos(x)| above 2^-30, far from any
// underflow. The rounding test of rounding.hpp takes its narrowed value when that is safe, and
// MPFR decides the rest.
//
// Compiled with -fno-builtin-cos (console/arithmetic/CMakeLists.txt), so that
// (float)cos((double)x) is never replaced by cosf(x) nor folded by the compiler's own arithmetic.
#include <cmath>

#include "console/arithmetic/arithmetic.hpp"
#include "console/arithmetic/rounding.hpp"

namespace cubic {

namespace detail {

// ---- The kernel: cosine on [0, 3.2] -------------------------------------------------------------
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

// The solver's angles T, 2pi/3 + T and 2pi/3 - T lie in [0, 3.1415932]: the kernel's range.
constexpr Real COS_KERNEL_LIMIT = 3.2f;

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

// The kernel: cos(x) for 0 <= x <= COS_KERNEL_LIMIT.
double cos_kernel(double d) {
  if (d < 0.785) {
    return cos_polynomial(d);
  }
  if (d < 2.356) {
    return -sin_polynomial((d - HALF_PI_HI) - HALF_PI_LO);
  }
  return -cos_polynomial((d - PI_HI) - PI_LO);
}

}  // namespace

// ---- The fast path ------------------------------------------------------------------------------

double fast_double_cos(Real x) {
  const Real magnitude = real_abs(x);  // cos is even
  if (magnitude <= COS_KERNEL_LIMIT) {
    return cos_kernel(magnitude);
  }
  return std::cos(double{x});
}

}  // namespace detail

Real real_cos(Real x) {
  return detail::correctly_rounded<detail::fast_double_cos, detail::slow_cos>(x);
}

}  // namespace cubic
