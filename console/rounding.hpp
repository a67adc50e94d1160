// Correctly rounded elementary functions of a Real: the two paths behind real_atan, real_cos and
// real_pow_one_third, open to the proof tool, the benchmark and the tests.
//
// Every function here gives the Real nearest to the exact value (ties to even), for every finite
// argument. Each one-argument function f(x) is evaluated in two steps:
//
//   1. Fast path. The platform's double-precision function gives y = f(x)(1 + d). When the whole
//      interval that the bound on d allows for f(x) rounds to a single Real, that Real is the
//      correctly rounded result (rounding is monotone, so it suffices to round the two ends).
//   2. Slow path, for the rest (about one input in three million): MPFR evaluates f(x) correctly
//      rounded to 24 bits, in the exponent range of binary32 with its subnormals.
//
// The assumed bound on the platform's error: |d| <= 2^-47, that is at least 32 double ulps.
// glibc, whose double atan, cos and pow are the fast path on Debian, states as its goal a result
// within a few ulps and lists at most 1 ulp for these three on x86_64; BSD and musl libms, from
// the same fdlibm lineage, stay below 1 ulp. The factor of 32 leaves room for a libm that is a
// little worse without costing much: the interval is 2^-46 wide relative to y, against a Real
// ulp of 2^-24 to 2^-23, so about one input in 2^22 reaches the slow path. The exhaustive proof
// (tools/verify_rounding) checks every finite binary32 argument against MPFR on the platform it
// runs on; the bound is what carries the result to other platforms.
//
// The results cannot be exact or ties except at trivial arguments: atan(x) and cos(x) are
// transcendental for algebraic x != 0 (Lindemann-Weierstrass), and x^(11184811 / 2^25) is
// rational only for x = 0 or 1, so no tie needs a rule of its own and atan(0) = 0, cos(0) = 1 and
// 1^ONE_THIRD = 1 come out of the fast path exactly.
#pragma once

#include <cfloat>
#include <optional>

#include "console/console.hpp"

#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "the rounding test needs IEEE arithmetic: build without -ffast-math or -ffinite-math-only"
#endif

// The rounding test needs each double operation rounded to double, not kept wider (x87).
static_assert(FLT_EVAL_METHOD == 0, "the rounding test must round every step to double");

namespace cubic::detail {

// The assumed bound on the relative error of the platform's double atan, cos and pow (see above).
inline constexpr double PLATFORM_RELATIVE_ERROR = 0x1p-47;

// The Real nearest to every value within PLATFORM_RELATIVE_ERROR of y, when that is one Real.
//
// The interval [lo, hi] is computed with a margin of twice the bound: e = 2^-46 |y| is exact (a
// power-of-two scaling of a normal double, and every y here lies above 2^-150), and the rounding
// of y - e and y + e moves each end by at most half a double ulp, 2^-53 |y|, which is less than
// the margin of 2^-47 |y|. So [lo, hi] holds f(x) whenever |d| <= 2^-47. A NaN y (an argument
// outside the domain) fails the comparison and goes to the slow path.
inline std::optional<Real> round_if_determined(double y) {
  const double e = (y < 0 ? -y : y) * (2 * PLATFORM_RELATIVE_ERROR);
  const double lo = y - e;
  const double hi = y + e;
  // Yes, we're comparing floats for equality: both ends must round to the same Real.
  if (static_cast<Real>(lo) == static_cast<Real>(hi)) {
    return static_cast<Real>(y);  // the same Real again; keeps the sign of a zero y
  }
  return std::nullopt;
}

// The fast paths alone: the correctly rounded result when the rounding test settles it.
std::optional<Real> fast_atan(Real x);
std::optional<Real> fast_cos(Real x);
std::optional<Real> fast_pow_one_third(Real x);  // x > 0

// The platform's double result before the rounding test, for the proof tool, which counts the
// inputs where narrowing it alone would be wrong.
double platform_atan(Real x);
double platform_cos(Real x);
double platform_pow_one_third(Real x);  // x > 0

// The slow paths: MPFR at 24 bits in the binary32 exponent range with subnormals. Safe to call
// from many threads at once; each call leaves the caller's MPFR exponent range as it found it.
Real slow_atan(Real x);
Real slow_cos(Real x);
Real slow_pow_one_third(Real x);  // x >= 0

}  // namespace cubic::detail
