// Correctly rounded elementary functions of a Real: the rounding test, the exception tables and
// the fast paths behind real_atan, real_cos and real_pow_one_third, open to the proof tool, the
// benchmark and the tests.
//
// Every function here gives the Real nearest to the exact value (ties to even), for every finite
// argument. Each one-argument function f(x) is evaluated in two steps (correctly_rounded below):
//
//   1. Fast path. The project's own kernel gives a double y = f(x)(1 + d) (atan.cpp, cos.cpp,
//      pow_one_third.cpp). When no boundary between the rounding intervals of two Reals lies
//      within the error that the bound on d allows around y, the narrowed y is the correctly
//      rounded result.
//   2. Exception table, for the rest: the few inputs that the rounding test refuses, each with its
//      correctly rounded result, sorted by input (atan_exceptions.hpp, cos_exceptions.hpp,
//      pow_one_third_exceptions.hpp).
//
// The kernels are plain IEEE double arithmetic in a fixed order (basic operations only, no
// contraction into fused multiply-adds, no call to the platform's library), so y is the same
// double on every machine, and so are the inputs that the test refuses. The exhaustive proof
// (tools/verify_rounding --exhaustive) runs every finite argument against MPFR and writes the
// tables; that is what makes the result correct, here and everywhere.
//
// The assumed bound: |d| <= 2^-47. The kernels state 2^-50 (the arc tangent 2^-49) and measure at
// most 7.2 * 2^-53 (their derivations); the factor of 4 to 8 is a margin for a later change of a
// kernel, and it costs little: the refused window is 2^-46 wide relative to y, against a Real ulp
// of 2^-24 to 2^-23, so about one input in 2^22 is refused, a few hundred per function.
//
// The results cannot be exact or ties except at trivial arguments: atan(x) and cos(x) are
// transcendental for algebraic x != 0 (Lindemann-Weierstrass), and x^(11184811 / 2^25) is
// rational only for x = 0 or 1, so no tie needs a rule of its own and atan(0) = 0, cos(0) = 1 and
// 1^ONE_THIRD = 1 come out of the fast path exactly.
#pragma once

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <optional>
#include <span>

#include "arithmetic/arithmetic.hpp"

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
inline constexpr std::uint64_t EXPONENT_FIELD = 0x7FF0000000000000;
inline constexpr std::uint64_t SMALLEST_NORMAL_REAL = std::uint64_t{1023 - 126} << 52;  // 2^-126

// Whether y lies in the first case: |y| >= 2^-126, or y is a NaN or an infinity.
inline bool is_normal_real(double y) {
  return (std::bit_cast<std::uint64_t>(y) & EXPONENT_FIELD) >= SMALLEST_NORMAL_REAL;
}

// The first case's window alone: no midpoint lies near y, given that |y| >= 2^-126 (or y is a
// NaN). A kernel whose results are never that small (the cosine's) tests only this.
inline bool clear_of_midpoints_when_normal(double y) {
  const auto pattern = std::bit_cast<std::uint64_t>(y);
  constexpr std::uint64_t DROPPED_BITS = (std::uint64_t{1} << 29) - 1;
  constexpr std::uint64_t MIDPOINT = std::uint64_t{1} << 28;
  constexpr std::uint64_t WINDOW = 64;  // ulps of y either side of a midpoint that are refused
  // Unsigned wrap-around: below MIDPOINT - WINDOW the difference is huge, so one comparison
  // refuses exactly the 29-bit values within WINDOW of MIDPOINT.
  return (pattern & DROPPED_BITS) - (MIDPOINT - WINDOW) > 2 * WINDOW;
}

// The first case alone, and the common one: |y| >= 2^-126 and no midpoint lies near y, so that the
// narrowed y is the result. correctly_rounded tests this inline and leaves the rest to a cold call.
inline bool clear_of_midpoints(double y) {
  return is_normal_real(y) && clear_of_midpoints_when_normal(y);
}

// Both cases: the narrowed y when it is settled, nothing when the table must decide.
inline std::optional<Real> round_if_determined(double y) {
  if (is_normal_real(y)) {
    return clear_of_midpoints_when_normal(y) ? std::optional<Real>(static_cast<Real>(y))
                                             : std::nullopt;
  }
  const double e = (y < 0 ? -y : y) * (2 * FAST_PATH_RELATIVE_ERROR);
  // Yes, we're comparing floats for equality: both ends must round to the same Real.
  if (static_cast<Real>(y - e) == static_cast<Real>(y + e)) {
    return static_cast<Real>(y);
  }
  return std::nullopt;
}

// The double that each fast path rounds, before the rounding test: the project's kernels. The
// proof tool counts the inputs where narrowing it alone would be wrong.
double fast_double_atan(Real x);
double fast_double_cos(Real x);
double fast_double_pow_one_third(Real x);  // x > 0

// An input that the rounding test refuses, and its correctly rounded result, as bit patterns.
struct Exception {
  std::uint32_t input;
  std::uint32_t result;
};

// The result for x from its function's exception table, sorted by input. An x that is not there
// would get the narrowed y; the exhaustive proof shows that every refused input is there.
[[gnu::cold]] [[gnu::noinline]] inline Real look_up(std::span<const Exception> table, Real x,
                                                    double y) {
  const auto input = std::bit_cast<std::uint32_t>(x);
  const auto row =
      std::lower_bound(table.begin(), table.end(), input,
                       [](const Exception& e, std::uint32_t i) { return e.input < i; });
  if (row != table.end() && row->input == input) {
    return std::bit_cast<Real>(row->result);
  }
  return static_cast<Real>(y);
}

// What clear_of_midpoints leaves: the rest of the rounding test, then the table when it refuses.
[[gnu::cold]] [[gnu::noinline]] inline Real settle(std::span<const Exception> table, Real x,
                                                   double y) {
  const std::optional<Real> result = round_if_determined(y);
  return result ? *result : look_up(table, x, y);
}

// What a fast path's doubles may be: any value, or never below 2^-126 in magnitude, for which the
// inline test needs only the window around the midpoints.
enum class Results { Any, Normal };

// f(x) correctly rounded: the fast path's double narrowed when the rounding test settles it, the
// exception table's row otherwise.
template <double (*fast_double)(Real), const auto& exceptions, Results results = Results::Any>
Real correctly_rounded(Real x) {
  const double y = fast_double(x);
  const bool clear =
      results == Results::Normal ? clear_of_midpoints_when_normal(y) : clear_of_midpoints(y);
  if (clear) [[likely]] {
    return static_cast<Real>(y);
  }
  return settle(exceptions, x, y);
}

}  // namespace cubic::detail
