// real_atan: the arc tangent of a Real, correctly rounded.
//
// atan is odd and increasing, with |atan(x)| < pi/2 and atan(x) = x - x^3/3 + ... near 0, so
// every result is finite and, for a subnormal x, the Real x itself. The fast path is the kernel
// below, plain double arithmetic in a fixed order, so it gives the same bits on every IEEE
// machine; the rounding test of rounding.hpp takes its narrowed value when that is safe, and the
// exception table atan_exceptions.hpp holds the correctly rounded results of the rest.
#include <bit>
#include <cstdint>

#include "arithmetic/arithmetic.hpp"
#include "arithmetic/atan_exceptions.hpp"
#include "arithmetic/atan_rational.hpp"
#include "arithmetic/rounding.hpp"

namespace cubic {

namespace detail {

// ---- The kernel ---------------------------------------------------------------------------------
//
// One rational function of s = x^2 and a single division, with no table to look up and no
// quotient to form before the polynomials can start:
//   |x| < 1:  atan(x) = x N(s) / D(s)
//   |x| >= 1: atan(x) = sign(x) pi/2 - atan(1/x) = sign(x) pi/2 - x N~(s) / D~(s)
// where N (degree 5) and D (degree 6) approximate atan(z)/z = N(z^2)/D(z^2) on 0 <= z <= 1, and
// N~(s) = s^5 N(1/s), D~(s) = s^6 D(1/s) are the same polynomials with their coefficients in the
// reverse order: (1/x) N(1/s) / D(1/s) = (s / x) N~(s) / D~(s) = x N~(s) / D~(s). Both cases are
// therefore the same evaluation, x P(s) / Q(s), with one of two coefficient sets, and the term
// added to the quotient (-0 or +-pi/2) picked by the same index.
//
// N and D are the relative minimax fit of type (5, 6) with N(0) = D(0) = 1 on 0 <= s <= 1, from
// tools/make_atan_rational.cpp (MPFR); the fit's own error is below 1.27 * 2^-53 relative. The
// first set is scaled by 1/d6 so that both sets' top coefficient of Q is 1 (one product fewer),
// and the second holds -N~, so that the quotient is -atan(1/x) and pi/2 is added, not subtracted.
// Every coefficient of P and Q has the sign of the set's first, so Estrin's scheme below sums
// terms of one sign, and each polynomial keeps a relative error of a few rounding errors. Beyond
// 1 the quotient is at most pi/4, so pi/2 - |quotient| >= pi/4 keeps its relative error; pi/2 is
// added as a double-double sum.
//
// |x| is clamped to 2^64, so that s^6 stays below the largest double: atan(2^64) is within 2^-64
// of atan(x) for every larger x (infinity included), and an infinite x gives +-(pi/2 - 2^-64).
// Tiny x: s underflows harmlessly, and the quotient is x d0 / d0 to within rounding. A NaN x goes
// on to the result as it is, through every operation.
//
// What remains is rounding, each step at most 2^-53 relative: the coefficients to double (at
// most one such error on each polynomial, as its terms share one sign), in each of P and Q the
// sums of Estrin's scheme that no power of s scales down (three in P, three in Q), the product
// with t, the quotient and the two sums that add pi/2: 13 in all, or 14.3 * 2^-53 with the fit's
// error. Over every 7th positive Real, against MPFR: at most 7.16 * 2^-53 relative, near
// x = 0.068. Stated bound: 2^-49.

namespace {

constexpr double HALF_PI_HI = 0x1.921fb54442d18p+0;   // pi/2 rounded to double
constexpr double HALF_PI_LO = 0x1.1a62633145c07p-54;  // pi/2 - HALF_PI_HI, rounded
constexpr double LARGEST = 0x1p64;                    // the clamp of |x|, see above

// The term added to the quotient, by 2 i + sign bit (i as in the kernel): -0 below 1 (-0 + q is q
// for either zero), +-pi/2 in two parts beyond.
constexpr double FOLD_HI[6] = {-0.0, -0.0, HALF_PI_HI, -HALF_PI_HI, HALF_PI_HI, -HALF_PI_HI};
constexpr double FOLD_LO[6] = {-0.0, -0.0, HALF_PI_LO, -HALF_PI_LO, HALF_PI_LO, -HALF_PI_LO};

// Yes, the comparisons are ordered on purpose: a NaN fails both and goes on unchanged.
double clamp_magnitude(double x) {
  const double v = LARGEST < x ? LARGEST : x;
  return -LARGEST > v ? -LARGEST : v;
}

// The kernel of real_atan; fast_double_atan below is the same for the proof tool.
inline double atan_kernel(Real x) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  // The coefficient set (atan_rational.hpp): 0 below 1, 1 from 1 on, 2 for infinities and NaNs,
  // as the bits of |x| plus 2^23 reach 2^30 at |x| = 1 and 2^31 at infinity.
  const unsigned i = ((bits & 0x7FFFFFFF) + 0x00800000) >> 30;
  const unsigned f = 2 * i + (bits >> 31);

  const auto& c = ATAN_RATIONAL;
  const double t = clamp_magnitude(x);
  const double s = t * t;
  const double s2 = s * s;
  const double s4 = s2 * s2;
  // P and Q by Estrin's scheme: pairs first, then powers of s.
  const double num =
      t * (((c[0][i] + c[1][i] * s) + s2 * (c[2][i] + c[3][i] * s)) + s4 * (c[4][i] + c[5][i] * s));
  const double den = ((c[6][i] + c[7][i] * s) + s2 * (c[8][i] + c[9][i] * s)) +
                     s4 * ((c[10][i] + c[11][i] * s) + s2);
  return (FOLD_HI[f] + num / den) + FOLD_LO[f];
}

}  // namespace

double fast_double_atan(Real x) {
  return atan_kernel(x);
}

}  // namespace detail

Real real_atan(Real x) {
  return detail::correctly_rounded<detail::atan_kernel, detail::ATAN_EXCEPTIONS>(x);
}

}  // namespace cubic
