// real_cos: the cosine of a Real in radians, correctly rounded.
//
// x is reduced to k pi/256 + d with |d| <= pi/512 (a little more where k is rounded from an
// inexact product), and cos x is a polynomial of degree 5 in d whose coefficients belong to the
// point k pi/256 (cos_reduction_table.hpp, a table of the whole turn). The table's index is
// k mod 512, so no branch on the quadrant or the octant is needed: such a branch would be
// mispredicted on arguments of any size, the solver's angles among them. Three reductions, each
// exact enough that the error stays relative to the result even next to the zeros of cos (the
// Real closest to an odd multiple of pi/2 still gives |cos(x)| above 2^-30, far from any
// underflow):
//   |x| <= 128:          Cody-Waite with pi/256 in two parts; the solver's angles lie in
//                        [0, 3.1415932];
//   128 < |x| <= 2^20:   Cody-Waite with pi/256 in three parts;
//   2^20 < |x|:          Payne-Hanek: x 2/pi modulo 4 with 2/pi in pieces of 24 bits, then
//                        times 128.
// All of it is plain double arithmetic in a fixed order, so it gives the same bits on every IEEE
// machine; the rounding test of rounding.hpp takes the narrowed value when that is safe, and the
// exception table cos_exceptions.hpp holds the correctly rounded results of the rest.
#include <bit>
#include <cmath>
#include <cstdint>

#include "arithmetic/arithmetic.hpp"
#include "arithmetic/cos_exceptions.hpp"
#include "arithmetic/cos_reduction_table.hpp"
#include "arithmetic/rounding.hpp"

namespace cubic {

namespace detail {

namespace {

// The reduced argument: x = index pi/256 + d modulo 2 pi.
struct Reduced {
  double d;
  unsigned index;  // 0 to 511
};

constexpr unsigned POINTS = 512;
constexpr unsigned POINTS_MASK = POINTS - 1;

// ---- Cosine from the table ----------------------------------------------------------------------
//
// cos(k pi/256 + d) = c_0 + c_1 d + ... + c_5 d^5 with the coefficients of the point
// (cos_reduction_table.hpp): the Taylor polynomial to d^5, its d^6 term economised into the even
// terms below it and its d^7 term into the odd ones, within 2^-58.5 |cos(k pi/256)| + 2^-69.7 and
// within 2^-59.5 |d| next to a zero of cos (the table's tool derives it). The pairs
// c_2j + c_2j+1 d side by side, then Horner's scheme in z = d^2: six products and five sums, and
// a dependent chain of five steps after d. Degree 5 on the finer table costs a product, a sum and
// a load fewer than degree 6 on pi/128.
//
// (Error bound and measurement below, with the reductions.)

// The table by coefficient: c_j of every point in a row of its own, so that the point's index,
// scaled by 8, addresses each load, where rows by point would need a multiply and an add of the
// index first.
constexpr unsigned COEFFICIENTS_PER_POINT = 6;
struct CoefficientRows {
  alignas(64) double c[COEFFICIENTS_PER_POINT][POINTS];
};
constexpr CoefficientRows by_coefficient() {
  CoefficientRows rows{};
  for (unsigned k = 0; k < POINTS; ++k) {
    for (unsigned j = 0; j < COEFFICIENTS_PER_POINT; ++j) {
      rows.c[j][k] = COS_POLYNOMIAL_AT[k].c[j];
    }
  }
  return rows;
}
constexpr CoefficientRows COEFFICIENTS = by_coefficient();

// The short reduction takes x with its sign and relies on this (see there).
constexpr bool symmetric_about_zero() {
  for (unsigned k = 0; k < POINTS; ++k) {
    for (unsigned j = 0; j < COEFFICIENTS_PER_POINT; ++j) {
      const double mirrored = COS_POLYNOMIAL_AT[(POINTS - k) & POINTS_MASK].c[j];
      if (COS_POLYNOMIAL_AT[k].c[j] != (j % 2 == 0 ? mirrored : -mirrored)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(symmetric_about_zero(), "c_j at the point -k pi/256 must be (-1)^j c_j at k pi/256");

inline double cos_at(Reduced r) {
  const auto& c = COEFFICIENTS.c;
  const unsigned k = r.index;
  const double d = r.d;
  const double z = d * d;
  const double p0 = c[0][k] + c[1][k] * d;
  const double p1 = c[2][k] + c[3][k] * d;
  const double p2 = c[4][k] + c[5][k] * d;
  return p0 + z * (p1 + z * p2);
}

// ---- Reduction ----------------------------------------------------------------------------------
//
// Cody-Waite, |x| <= 128: k = 256x/pi rounded (|k| < 2^14), and d = (x - k Q1) - k Q2 with
// pi/256 = Q1 + Q2 within 2^-100 (cos_reduction_table.hpp). k Q1 is exact (14 + 39 bits), and so
// is x - k Q1: for k != 0, |x| >= 0.006 and both are multiples of 2^-45 below 2^8, and their
// difference is below 2^-7. Subtracting k Q2 (below 2^-32) rounds once, relative to the result,
// and k Q2 itself rounds once: d keeps a relative error of about 2^-52. The part left out of
// pi/256 (k 2^-100 < 2^-86) is far below the smallest |d| of a Real next to a zero of cos below
// 128, 2^-26.3. For k = 0 (|x| < 0.0061), d = x exactly.
// This one takes x with its sign, which saves taking |x| on the common path: adding 1.5 * 2^52
// rounds -v to -(v rounded) (the same ulp either side of 0, ties to even), so every step gives
// exactly the negation of its value for |x|, the index (k mod 512) becomes 512 - k, and the table
// is symmetric: c_j at 512 - k is (-1)^j c_j at k, bit for bit, since the tool's coefficients are
// the nearest doubles to values that are equal up to that sign at the two points (the Taylor
// coefficients, and the economised terms of the same parity added to them). So every term
// c_j d^j, and the result, is the double that |x| gives.
//
// Cody-Waite, 128 < |x| <= 2^20: the same with pi/256 = Q1 + Q2 + Q3 within 2^-116, Q1 and Q2 of
// 26 bits, so that k Q1 and k Q2 are exact for k < 2^27: d = ((x - k Q1) - k Q2) - k Q3. x - k Q1
// is exact (both multiples of 2^-32 below 2^21, their difference below 2^-5), the two subtractions
// that follow round once each, and k Q3 (below 2^-33) is subtracted last. The part left out
// (k 2^-116 < 2^-89) is far below the smallest |d| of a Real, 2^-30.
//
// Payne-Hanek, |x| > 2^20: x = M 2^E with M a whole number of 24 bits, and
// x 2/pi = sum over j of x T_j, where T_j holds bits 24j + 1 to 24j + 24 of 2/pi
// (cos_reduction_table.hpp). Every product x T_j is exact (24 + 24 bits). The products of the
// pieces j < j0 = floor((E - 2) / 24) are multiples of 4 and leave x 2/pi modulo 4 as it is, so
// they are skipped; the first one kept, x T_j0, lies below 2^49. Six pieces from j0 on: the first
// left out is below 2^-95, far below the smallest |d| of a Real. The sum is taken without loss:
//   p0 and p1 are split into whole part and fraction, exactly, by rounding to whole;
//   the fractions add exactly (at most 52 bits), and the sum is brought to [-1/2, 1/2] again;
//   p2 joins by an exact two-sum, and p3 + p4 + p5, all below 2^-22, join the low part;
// then the high part times 128 (exact) is split into k's share and a fraction in [-1/2, 1/2],
// exactly, and the low part times 128 joins the fraction by another exact two-sum. The whole parts
// give k modulo 512 (those of x 2/pi count 128 times), and d is pi/256 times the double-double
// fraction, within about 2^-52 relative.
//
// The error of the result: the table's coefficients are rounded to double (half an ulp each), and
// each product and sum of the polynomial rounds once. Every term beyond c_0 + c_1 d is below 2^-15
// (d^2 / 2 at most), so its roundings stay far below an ulp of the result. Next to a zero of cos,
// where the result is small, the point's c_0 is exactly 0 (k pi/256 = pi/2 mod pi) or at least
// sin(pi/256), nearly twice the largest |c_1 d| (pi/512), which keeps the cancellation in
// c_0 + c_1 d within a factor of about 2.
// Against MPFR: at most 3.02 * 2^-53 relative over every 13th Real in [0, 3.2], 3.10 * 2^-53 over
// every 29th in (3.2, 128], 2.99 * 2^-53 over every 101st in (128, 2^20] and 3.45 * 2^-53 over
// every 51st beyond, each with both signs. Stated bound: 2^-50.

constexpr double CODY_WAITE_LIMIT = 0x1p20;
constexpr double TWO_FIFTY_SIX_OVER_PI = 0x1.45f306dc9c883p+6;  // 256/pi rounded to double
constexpr double ROUNDING_SHIFT = 0x1.8p52;  // 1.5 * 2^52: adding it rounds to whole

// v rounded to a whole number, |v| < 2^51, and its low bits.
struct Whole {
  double value;
  unsigned low_bits;
};
Whole round_to_whole(double v) {
  const double shifted = v + ROUNDING_SHIFT;
  // The significand of shifted holds 2^51 + the whole number, so its low bits are the number's.
  return {shifted - ROUNDING_SHIFT, static_cast<unsigned>(std::bit_cast<std::uint64_t>(shifted))};
}

inline Reduced cody_waite_short(double x) {
  const Whole k = round_to_whole(x * TWO_FIFTY_SIX_OVER_PI);
  const double d = (x - k.value * PI_OVER_256_TWO_PARTS[0]) - k.value * PI_OVER_256_TWO_PARTS[1];
  return {d, k.low_bits & POINTS_MASK};
}

Reduced cody_waite(double x) {
  const Whole k = round_to_whole(x * TWO_FIFTY_SIX_OVER_PI);
  const double d =
      ((x - k.value * PI_OVER_256_THREE_PARTS[0]) - k.value * PI_OVER_256_THREE_PARTS[1]) -
      k.value * PI_OVER_256_THREE_PARTS[2];
  return {d, k.low_bits & POINTS_MASK};
}

// hi + lo = a + b exactly (Knuth's two-sum), for any order of magnitude of a and b.
struct Sum {
  double hi;
  double lo;
};
Sum two_sum(double a, double b) {
  const double hi = a + b;
  const double b_part = hi - a;
  return {hi, (a - (hi - b_part)) + (b - b_part)};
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
  const Sum s = two_sum(f - n2.value, p2);  // f - n2 exact, |f - n2| <= 1/2
  const double hi = 128 * s.hi;
  const double lo = 128 * (s.lo + (p3 + (p4 + p5)));
  const Whole n3 = round_to_whole(hi);
  const Sum r = two_sum(hi - n3.value, lo);  // hi - n3 exact
  const double d = r.hi * PI_OVER_256[0] + (r.hi * PI_OVER_256[1] + r.lo * PI_OVER_256[0]);
  return {d, (128 * (n0.low_bits + n1.low_bits + n2.low_bits) + n3.low_bits) & POINTS_MASK};
}

// ---- The fast path ------------------------------------------------------------------------------

// Beyond 128, apart from the inlined common case.
double cos_large(Real x) {
  const double a = real_abs(x);
  if (a <= CODY_WAITE_LIMIT) {
    return cos_at(cody_waite(a));
  }
  if (!(a < INFINITY)) {
    return double{x} - double{x};  // NaN: the default one for infinities, x itself for a NaN
  }
  return cos_at(
      payne_hanek(a, static_cast<int>(std::bit_cast<std::uint32_t>(real_abs(x)) >> 23) - 150));
}

inline double cos_short(Real x) {  // |x| <= 128
  return cos_at(cody_waite_short(x));
}

// The whole of real_cos beyond 128 (or for a NaN or an infinity): a call that real_cos can jump to
// as its last step, so that the common case needs no stack frame.
[[gnu::noinline]] Real real_cos_large(Real x) {
  return correctly_rounded<cos_large, COS_EXCEPTIONS>(x);
}

}  // namespace

// |x| <= 128 from x's bits: the short reduction takes x with its sign (see there).
bool is_short(Real x) {
  constexpr std::uint32_t MAGNITUDE = 0x7FFFFFFF;
  return (std::bit_cast<std::uint32_t>(x) & MAGNITUDE) <= std::bit_cast<std::uint32_t>(Real{128});
}

double fast_double_cos(Real x) {
  return is_short(x) ? cos_short(x) : cos_large(x);
}

}  // namespace detail

// The rounding test inline for the common case, |x| <= 128. |cos x| > 2^-30 for every Real x
// (reduction, above), so the fast path's double is far above 2^-126 and only the window around the
// midpoints needs testing.
Real real_cos(Real x) {
  if (detail::is_short(x)) [[likely]] {
    return detail::correctly_rounded<detail::cos_short, detail::COS_EXCEPTIONS,
                                     detail::Results::Normal>(x);
  }
  return detail::real_cos_large(x);
}

}  // namespace cubic
