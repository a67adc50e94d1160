// real_atan: the arc tangent of a Real, correctly rounded.
//
// atan is odd and increasing, with |atan(x)| < pi/2 and atan(x) = x - x^3/3 + ... near 0, so
// every result is finite and, for a subnormal x, the Real x itself. The fast path is the kernel
// below, plain double arithmetic in a fixed order, so it gives the same bits on every IEEE
// machine; the rounding test of rounding.hpp takes its narrowed value when that is safe, and the
// exception table atan_exceptions.hpp holds the correctly rounded results of the rest.
#include <bit>
#include <cmath>
#include <cstdint>

#include "console/arithmetic/arithmetic.hpp"
#include "console/arithmetic/atan_exceptions.hpp"
#include "console/arithmetic/atan_table.hpp"
#include "console/arithmetic/rounding.hpp"

namespace cubic {

namespace detail {

// ---- The kernel ---------------------------------------------------------------------------------
//
// By oddness the kernel works on a = |x| and gives the result the sign of x.
//   a <= 1:  atan(a) = T(a)
//   a > 1:   atan(a) = pi/2 - T(1/a)
// where T(q), 0 <= q <= 1, is the Taylor series of atan around the point c = k/64 nearest to q,
// taken to d^7 in d = q - c, |d| <= 1/128. Its eight coefficients per point come from
// atan_table.hpp (MPFR, nearest doubles). Both cases share one quotient q = min(a, 1) / max(a, 1)
// and one series.
//
// Exactness: for a <= 1 the quotient is a itself. For a > 1, 1/a rounds once (2^-53 relative),
// which moves atan(q) by at most q 2^-53 / (1 + q^2), at most 2^-54 relative to the result
// pi/2 - atan(q) >= pi/4. c = k/64 comes from q by exact operations (64q rounded to a whole number
// by the addition of 1.5 * 2^52), and d = q - c is exact: for k = 0 it is q, otherwise q and c lie
// within a factor 2 of each other (Sterbenz).
//
// Truncation: |a_n| <= 1/n, since atan' = 1/(1 + t^2) has its poles at +-i, at distance
// sqrt(1 + c^2) >= 1 from c; the first term left out is below 2^-56 / 8, under 2^-52 relative to
// atan(q) >= 1/128 when k >= 1 (and under 2^-57 once c >= 1/4). For k = 0 the series is odd and
// the first term left out, d^9 / 9, is below 2^-59 relative to atan(d).
//
// What remains is rounding: a0 to double, the products and sums of Estrin's scheme, where each
// term past the first is at most 1/128 of the one before, and pi/2 - T held as a double-double
// sum. Over every 7th positive Real, against MPFR: at most 3.69 * 2^-53 relative.
// Stated bound: 2^-50.

namespace {

constexpr double HALF_PI_HI = 0x1.921fb54442d18p+0;   // pi/2 rounded to double
constexpr double HALF_PI_LO = 0x1.1a62633145c07p-54;  // pi/2 - HALF_PI_HI, rounded
constexpr double ROUNDING_SHIFT = 0x1.8p52;           // 1.5 * 2^52: adding it rounds to whole

}  // namespace

double fast_double_atan(Real x) {
  const double a = std::fabs(double{x});
  const bool beyond_one = a > 1.0;
  const double q = (beyond_one ? 1.0 : a) / (beyond_one ? a : 1.0);

  // k = 32q rounded to a whole number, from the low bits of the shifted sum; a NaN x gives some
  // other k, kept within the table so that the NaN goes on to the result.
  const double shifted = q * 64 + ROUNDING_SHIFT;
  const auto k = static_cast<unsigned>(std::bit_cast<std::uint64_t>(shifted) & 127);
  const AtanTaylor& t = ATAN_TAYLOR[k < 65 ? k : 64];
  const double d = q - (shifted - ROUNDING_SHIFT) * (1.0 / 64);

  // a0 + a1 d + ... + a7 d^7 by Estrin's scheme: pairs first, then powers of d.
  const double d2 = d * d;
  const double p01 = t.a[0] + t.a[1] * d;
  const double p23 = t.a[2] + t.a[3] * d;
  const double p45 = t.a[4] + t.a[5] * d;
  const double p67 = t.a[6] + t.a[7] * d;
  const double series = (p01 + d2 * p23) + (d2 * d2) * (p45 + d2 * p67);

  const double result = beyond_one ? (HALF_PI_HI - series) + HALF_PI_LO : series;
  return std::copysign(result, double{x});
}

}  // namespace detail

Real real_atan(Real x) {
  return detail::correctly_rounded<detail::fast_double_atan, detail::ATAN_EXCEPTIONS>(x);
}

}  // namespace cubic
