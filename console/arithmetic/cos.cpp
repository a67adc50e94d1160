// real_cos: the cosine of a Real in radians, correctly rounded.
//
// Three ranges of |x| (cos is even), each reduced exactly enough that the error stays relative to
// the result even next to the zeros of cos (the Real closest to an odd multiple of pi/2 still gives
// |cos(x)| above 2^-30, far from any underflow):
//   |x| <= 3.2:         the kernel below; the solver's angles lie in [0, 3.1415932];
//   3.2 < |x| <= 2^20:  Cody-Waite: x - k pi/2 with pi/2 in three parts;
//   2^20 < |x|:         Payne-Hanek: x 2/pi modulo 4 with 2/pi in pieces of 24 bits;
// the last two end in the sine or cosine polynomial of the kernel on [-pi/4, pi/4]. All of it is
// plain double arithmetic in a fixed order, so it gives the same bits on every IEEE machine; the
// rounding test of rounding.hpp takes the narrowed value when that is safe, and the exception
// table cos_exceptions.hpp holds the correctly rounded results of the rest.
#include <bit>
#include <cmath>
#include <cstdint>

#include "console/arithmetic/arithmetic.hpp"
#include "console/arithmetic/cos_exceptions.hpp"
#include "console/arithmetic/cos_reduction_table.hpp"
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

// The Taylor coefficients after the first term: cos v = 1 + z Pc(z) and sin u = u + u z Ps(z),
// z = v^2 or u^2, with Pc(z) = -1/2! + z/4! - ... + z^7/16! and Ps(z) = -1/3! + z/5! - ... +
// z^7/17!. With t = 1 for the cosine and t = u for the sine, both are t + (t z) P(z): the
// reduction of larger arguments below picks t = theta A + B and the coefficients by index.
struct Polynomial {
  double t_scale;   // A
  double t_offset;  // B
  double c[8];      // P(z) = c[0] + c[1] z + ... + c[7] z^7
};

constexpr Polynomial POLYNOMIALS[2] = {
    {0.0,
     1.0,
     {-1.0 / 2, 1.0 / 24, -1.0 / 720, 1.0 / 40320, -1.0 / 3628800, 1.0 / 479001600,
      -1.0 / 87178291200, 1.0 / 20922789888000}},
    {1.0,
     0.0,
     {-1.0 / 6, 1.0 / 120, -1.0 / 5040, 1.0 / 362880, -1.0 / 39916800, 1.0 / 6227020800,
      -1.0 / 1307674368000, 1.0 / 355687428096000}},
};
constexpr const double* COS_C = POLYNOMIALS[0].c;
constexpr const double* SIN_C = POLYNOMIALS[1].c;

// 1 - v^2/2! + v^4/4! - ... + v^16/16!, by Estrin's scheme in z = v^2: pairs of coefficients
// first, then powers of z, so that the dependent chain is four steps long instead of nine.
double cos_polynomial(double v) {
  const double z = v * v;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double p0 = 1.0 + z * COS_C[0];
  const double p1 = COS_C[1] + z * COS_C[2];
  const double p2 = COS_C[3] + z * COS_C[4];
  const double p3 = COS_C[5] + z * COS_C[6];
  const double q0 = p0 + z2 * p1;
  const double q1 = p2 + z2 * p3;
  return (q0 + z4 * q1) + (z4 * z4) * COS_C[7];
}

// u - u^3/3! + u^5/5! - ... + u^17/17!, as u + u z T(z) with T by Estrin's scheme.
double sin_polynomial(double u) {
  const double z = u * u;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double p0 = SIN_C[0] + z * SIN_C[1];
  const double p1 = SIN_C[2] + z * SIN_C[3];
  const double p2 = SIN_C[4] + z * SIN_C[5];
  const double p3 = SIN_C[6] + z * SIN_C[7];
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

// ---- Reduction of larger arguments --------------------------------------------------------------
//
// For |x| > 3.2, x = (N + r) pi/2 with N whole and |r| <= 1/2 (a little more where N is rounded
// from an inexact product), and cos x is cos(theta), -sin(theta), -cos(theta) or sin(theta) for
// N = 0, 1, 2, 3 (mod 4), theta = r pi/2, |theta| <= 0.786. The quadrant picks the coefficients
// of the polynomial t + (t z) P(z) and its sign by index, since a branch on it would be
// mispredicted on arguments of any size (measured: 10 to 14 % less time on [-8, 8] than
// evaluating both polynomials and choosing).
//
// Cody-Waite, 3.2 < |x| <= 2^20: N = 2x/pi rounded (N < 2^20), and
// theta = ((x - N P1) - N P2) - N P3 with pi/2 = P1 + P2 + P3 within 2^-122
// (cos_reduction_table.hpp). N P1 and N P2 are exact (20 + 33 bits), and so is x - N P1: both are
// multiples of 2^-32 below 2^21 and their difference is below 1. The two subtractions that follow
// round once each, relative to their result, and N P3 rounds too, but it is below 2^-48 and is
// subtracted last: theta keeps a relative error of about 2^-52. The parts left out of pi/2
// (N 2^-122 < 2^-102) are far below the smallest |theta| of a Real.
//
// Payne-Hanek, |x| > 2^20: x = M 2^E with M a whole number of 24 bits, and
// x 2/pi = sum over j of x T_j, where T_j holds bits 24j + 1 to 24j + 24 of 2/pi
// (cos_reduction_table.hpp). Every product x T_j is exact (24 + 24 bits). The products of the
// pieces j < j0 = floor((E - 2) / 24) are multiples of 4 and leave N mod 4 as it is, so they are
// skipped; the first one kept, x T_j0, lies below 2^49. Six pieces from j0 on: the first left out
// is below 2^-95, far below the smallest |r| of a Real. The sum is taken without loss:
//   p0 and p1 are split into whole part (N's share) and fraction, exactly, by rounding to whole;
//   the fractions add exactly (at most 52 bits), and the sum is brought to [-1/2, 1/2] again;
//   p2 joins by an exact two-sum, and p3 + p4 + p5, all below 2^-22, join the low part;
//   the high part is brought to [-1/2, 1/2] once more, exactly.
// theta = r pi/2 is then formed from the double-double r, within about 2^-52 relative.
//
// With the polynomial's own few ulps, against MPFR: at most 2.93 * 2^-53 relative over every 5th
// Real in (3.2, 2^20], and 2.91 * 2^-53 over every 51st beyond. Stated bound: 2^-50.

namespace {

constexpr double CODY_WAITE_LIMIT = 0x1p20;
constexpr double TWO_OVER_PI_DOUBLE = 0x1.45f306dc9c883p-1;  // 2/pi rounded to double
constexpr double ROUNDING_SHIFT = 0x1.8p52;  // 1.5 * 2^52: adding it rounds to whole

// The reduced argument: theta and N mod 4.
struct Reduced {
  double theta;
  unsigned quadrant;
};

// v rounded to a whole number, |v| < 2^51, and its last two bits (those of N).
struct Whole {
  double value;
  unsigned low_bits;
};
Whole round_to_whole(double v) {
  const double shifted = v + ROUNDING_SHIFT;
  // The significand of shifted holds 2^51 + the whole number, so its low bits are the number's.
  return {shifted - ROUNDING_SHIFT, static_cast<unsigned>(std::bit_cast<std::uint64_t>(shifted))};
}

Reduced cody_waite(double x) {
  const Whole n = round_to_whole(x * TWO_OVER_PI_DOUBLE);
  const double theta =
      ((x - n.value * HALF_PI_PARTS[0]) - n.value * HALF_PI_PARTS[1]) - n.value * HALF_PI_PARTS[2];
  return {theta, n.low_bits & 3};
}

Reduced payne_hanek(double x, int exponent) {  // x = M 2^exponent, M of 24 bits
  const double* t = TWO_OVER_PI + (exponent >= 2 ? (exponent - 2) / 24 : 0);
  const double p0 = x * t[0];
  const double p1 = x * t[1];
  const double p2 = x * t[2];
  const double p3 = x * t[3];
  const double p4 = x * t[4];
  const double p5 = x * t[5];
  const Whole n0 = round_to_whole(p0);
  const Whole n1 = round_to_whole(p1);
  const double f = (p0 - n0.value) + (p1 - n1.value);  // each step exact
  const Whole n2 = round_to_whole(f);
  const double g = f - n2.value;  // exact, |g| <= 1/2
  // Two-sum of g and p2: hi + lo = g + p2 exactly.
  const double hi = g + p2;
  const double g_part = hi - p2;
  const double lo = ((g - g_part) + (p2 - (hi - g_part))) + (p3 + (p4 + p5));
  const Whole n3 = round_to_whole(hi);
  const double r_hi_unnormalised = hi - n3.value;  // exact
  const double r_hi = r_hi_unnormalised + lo;
  const double r_lo = lo - (r_hi - r_hi_unnormalised);
  const double theta = r_hi * HALF_PI_HI + (r_hi * HALF_PI_LO + r_lo * HALF_PI_HI);
  return {theta, (n0.low_bits + n1.low_bits + n2.low_bits + n3.low_bits) & 3};
}

}  // namespace

// ---- The fast path ------------------------------------------------------------------------------

double fast_double_cos(Real x) {
  const Real magnitude = real_abs(x);  // cos is even
  if (magnitude <= COS_KERNEL_LIMIT) {
    return cos_kernel(magnitude);
  }
  const double a = magnitude;
  if (!(a < INFINITY)) {
    return double{x} - double{x};  // NaN: the default one for infinities, x itself for a NaN
  }
  const Reduced reduced =
      a <= CODY_WAITE_LIMIT
          ? cody_waite(a)
          : payne_hanek(a, static_cast<int>(std::bit_cast<std::uint32_t>(magnitude) >> 23) - 150);
  // t + (t z) P(z) for the quadrant's polynomial, Estrin's scheme in pairs; then the sign of
  // cos(N pi/2 + theta) against it: + for N = 0, 3 and - for N = 1, 2.
  constexpr double QUADRANT_SIGN[4] = {1.0, -1.0, -1.0, 1.0};
  const double theta = reduced.theta;
  const Polynomial& p = POLYNOMIALS[reduced.quadrant & 1];
  const double t = theta * p.t_scale + p.t_offset;
  const double z = theta * theta;
  const double z2 = z * z;
  const double q0 = p.c[0] + z * p.c[1];
  const double q1 = p.c[2] + z * p.c[3];
  const double q2 = p.c[4] + z * p.c[5];
  const double q3 = p.c[6] + z * p.c[7];
  const double tail = (q0 + z2 * q1) + (z2 * z2) * (q2 + z2 * q3);
  return QUADRANT_SIGN[reduced.quadrant] * (t + (t * z) * tail);
}

}  // namespace detail

Real real_cos(Real x) {
  return detail::correctly_rounded<detail::fast_double_cos, detail::COS_EXCEPTIONS>(x);
}

}  // namespace cubic
