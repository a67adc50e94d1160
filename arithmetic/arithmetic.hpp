// The single-precision arithmetic that the solver uses beyond IEEE's own operations.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "arithmetic/real.hpp"

namespace cubic {

// Floor, sign and absolute value are exact. Square root, arc tangent, cosine and the power give
// the Real nearest to the exact value, ties to even, for every finite argument in their domain, so
// the same argument gives the same bits on every machine and with every compiler.

// 1/3 rounded to the nearest Real: 0.3333333432674408, slightly above 1/3.
inline constexpr Real ONE_THIRD = 1.0f / 3.0f;

Real real_atan(Real x);           // radians
Real real_cos(Real x);            // radians
Real real_pow_one_third(Real x);  // x >= 0; x to the power ONE_THIRD, and 0 for x = 0

// The exact operations are defined here, so that the solver's hot loop inlines them.

inline Real real_sqrt(Real x) {  // x >= 0; IEEE's square root is correctly rounded
  return std::sqrt(x);
}

inline Real real_abs(Real x) {
  return std::fabs(x);
}

namespace detail {

// All ones when the condition holds, else zero, and a Real kept or cleared by such a mask: a
// choice made by integer operations on the bits, where a conditional expression of Reals may be
// made a branch on the sign. The solver's floors and signs act on roots and sums whose signs are
// as good as random, so such a branch would be mispredicted half the time.
inline std::uint32_t mask_if(bool condition) {
  return -static_cast<std::uint32_t>(condition);
}

inline Real kept_if(std::uint32_t mask, Real x) {
  return std::bit_cast<Real>(mask & std::bit_cast<std::uint32_t>(x));
}

}  // namespace detail

// -1, 0 or 1, and 0 for NaN; without a branch (see mask_if). |x| > 0 fails for both zeros and NaN,
// and a nonzero x gives 1 with its own sign.
inline Real real_sign(Real x) {
  return detail::kept_if(detail::mask_if(std::fabs(x) > 0), std::copysign(1.0f, x));
}

// The largest whole number not above x, without a branch (see mask_if) and without the library
// call that std::floor needs on processors without a rounding instruction (the solver's kernels
// use the instruction where the processor has one: floor_instruction.hpp).
//
// For |x| < 2^23, (|x| + 2^23) - 2^23 is |x| rounded to the nearest whole number: the sum lies in
// [2^23, 2^24], where the Reals are the whole numbers, and the difference is exact. With the sign
// of x put back that is x rounded to nearest, at most one above floor(x), and exactly one above
// when it exceeds x; being whole and below 2^23, it loses nothing by the subtraction of 1.
// A Real of magnitude 2^23 or more is whole already: the shift is 0 for it, so it passes through
// unchanged, and so do infinities; a NaN, for which the comparison fails too, stays a NaN (quiet,
// as the rounding instructions give it). copysign keeps the sign of -0, and of results in (-1, 0),
// which become -1 anyway; for x in (0.5, 1), 1 - 1 gives +0.
inline Real real_floor(Real x) {
  const Real magnitude = std::fabs(x);
  const Real shift = detail::kept_if(detail::mask_if(magnitude < 0x1p23f), 0x1p23f);
  const Real nearest = std::copysign((magnitude + shift) - shift, x);
  return nearest - detail::kept_if(detail::mask_if(nearest > x), 1.0f);
}

}  // namespace cubic
