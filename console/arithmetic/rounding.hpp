// Correctly rounded elementary functions of a Real: the rounding test and the two paths behind
// real_atan, real_cos and real_pow_one_third, open to the proof tool, the benchmark and the tests.
//
// Every function here gives the Real nearest to the exact value (ties to even), for every finite
// argument. Each one-argument function f(x) is evaluated in two steps (correctly_rounded below):
//
//   1. Fast path. A double-precision value y = f(x)(1 + d): the platform's double atan, and the
//      project's own kernels for the power and for the cosine of the solver's angles (the
//      platform's double cos beyond them). When no boundary between the rounding intervals of two
//      Reals lies within the error that the bound on d allows around y, the narrowed y is the
//      correctly rounded result.
//   2. Slow path, for the rest (188 of the 2^32 inputs of atan, 568 of cos, 497 of the 2^31
//      of the power, with glibc 2.36): MPFR evaluates f(x) correctly rounded to 24 bits, in the
//      exponent range of binary32 with its subnormals.
//
// The assumed bound on the fast path's error: |d| <= 2^-47, which covers any error up to 32 double
// ulps. The kernels' measured errors are at most 5.34 * 2^-53 (cos.cpp, pow_one_third.cpp). glibc,
// whose double atan and cos are the rest of the fast path on Debian, states as its goal a result
// within a few ulps (manual, "Known Maximum Errors in Math Functions"). The factor of 32 leaves
// room for a libm that is somewhat worse without costing much: the refused window is 2^-46 wide
// relative to y, against a Real ulp of 2^-24 to 2^-23, so at most about one input in 2^22 reaches
// the slow path. The exhaustive proof (tools/verify_rounding) checks every finite binary32 argument
// against MPFR on the platform it runs on; the bound is what carries the result to other
// platforms.
//
// The results cannot be exact or ties except at trivial arguments: atan(x) and cos(x) are
// transcendental for algebraic x != 0 (Lindemann-Weierstrass), and x^(11184811 / 2^25) is
// rational only for x = 0 or 1, so no tie needs a rule of its own and atan(0) = 0, cos(0) = 1 and
// 1^ONE_THIRD = 1 come out of the fast path exactly.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <optional>

#include "console/arithmetic/arithmetic.hpp"

#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "the rounding test needs IEEE arithmetic: build without -ffast-math or -ffinite-math-only"
#endif

// The rounding test needs each double operation rounded to double, not kept wider (x87).
static_assert(FLT_EVAL_METHOD == 0, "the rounding test must round every step to double");

namespace cubic::detail {

// The assumed bound on the relative error of the fast paths' doubles (see above).
inline constexpr double FAST_PATH_RELATIVE_ERROR = 0x1p-47;

// The Real nearest to every value within FAST_PATH_RELATIVE_ERROR of y, when that is one Real.
//
// |y| >= 2^-126, a normal Real: narrowing keeps the top 24 bits of y's 53-bit significand and
// rounds on the 29 bits below them. The boundaries between the rounding intervals of two Reals
// (the midpoints) lie where those 29 bits read 2^28; in y's binade [2^k, 2^(k+1)) they sit a whole
// number of double ulps (2^(k-52)) from y, and those beyond the binade at least 2^27 ulps away.
// The fast path's value is within 2^-47 |f| <= 2^-47 (1 + 2^-46) 2^(k+1) < 64.001 ulps of f, so
// when the 29 bits differ from 2^28 by 65 or more, no midpoint lies between f and y and both round
// to the same Real. This costs two integer operations and a comparison on y's bits.
//
// |y| < 2^-126, a subnormal Real (only atan of a tiny argument gives one) or zero: the grid is
// coarser than 24 bits, so the two ends of [y - e, y + e] are rounded instead, e = 2^-46 |y|; the
// result is settled when both give the same Real (rounding is monotone). e is exact (a power-of-two
// scaling of a double of at least 2^-150), and rounding y - e and y + e moves an end by at most
// half a double ulp, 2^-53 |y|, so the interval still covers 2^-47 |y| around y. For y = +-0 it is
// y itself, sign kept.
//
// A NaN y (only from an argument outside the domain) stays NaN on the first branch.
inline std::optional<Real> round_if_determined(double y) {
  const auto pattern = std::bit_cast<std::uint64_t>(y);
  constexpr std::uint64_t EXPONENT_FIELD = 0x7FF0000000000000;
  constexpr std::uint64_t SMALLEST_NORMAL_REAL = std::uint64_t{1023 - 126} << 52;  // 2^-126
  if ((pattern & EXPONENT_FIELD) >= SMALLEST_NORMAL_REAL) {
    constexpr std::uint64_t DROPPED_BITS = (std::uint64_t{1} << 29) - 1;
    constexpr std::uint64_t MIDPOINT = std::uint64_t{1} << 28;
    constexpr std::uint64_t WINDOW = 64;  // ulps of y either side of a midpoint that are refused
    // Unsigned wrap-around: below MIDPOINT - WINDOW the difference is huge, so one comparison
    // refuses exactly the 29-bit values within WINDOW of MIDPOINT.
    if ((pattern & DROPPED_BITS) - (MIDPOINT - WINDOW) > 2 * WINDOW) {
      return static_cast<Real>(y);
    }
    return std::nullopt;
  }
  const double e = (y < 0 ? -y : y) * (2 * FAST_PATH_RELATIVE_ERROR);
  // Yes, we're comparing floats for equality: both ends must round to the same Real.
  if (static_cast<Real>(y - e) == static_cast<Real>(y + e)) {
    return static_cast<Real>(y);
  }
  return std::nullopt;
}

// The double that each fast path rounds, before the rounding test: the platform's atan, the
// project's kernels for the cosine of angles up to 3.2 and for the power, the platform's cos
// elsewhere. The proof tool counts the inputs where narrowing it alone would be wrong.
double fast_double_atan(Real x);
double fast_double_cos(Real x);
double fast_double_pow_one_third(Real x);  // x > 0

// The slow paths: MPFR at 24 bits in the binary32 exponent range with subnormals. Safe to call
// from many threads at once; each call leaves the caller's MPFR exponent range as it found it.
[[gnu::cold]] Real slow_atan(Real x);
[[gnu::cold]] Real slow_cos(Real x);
[[gnu::cold]] Real slow_pow_one_third(Real x);  // x >= 0

// f(x) correctly rounded: the fast path's double narrowed when the rounding test settles it, the
// slow path otherwise.
template <double (*fast_double)(Real), Real (*slow)(Real)>
Real correctly_rounded(Real x) {
  const std::optional<Real> result = round_if_determined(fast_double(x));
  if (result) [[likely]] {
    return *result;
  }
  return slow(x);
}

}  // namespace cubic::detail
