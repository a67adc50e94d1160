// The single-precision arithmetic that the solver uses beyond IEEE's own operations.
#pragma once

#include <cmath>
#include <cstdint>

#include "console/arithmetic/real.hpp"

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

inline Real real_sign(Real x) {  // -1, 0 or 1
  return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
}

// The largest whole number not above x, without the library call that std::floor needs on
// processors without a rounding instruction. A Real of magnitude 2^23 or more is whole already
// (and NaN and infinities stay as they are); below that the conversion to int32 truncates toward
// zero exactly. copysign keeps the sign of -0 and of the results in (-1, 0), which are -1 anyway.
inline Real real_floor(Real x) {
  if (!(std::fabs(x) < 0x1p23f)) {
    return x;
  }
  const Real truncated = static_cast<Real>(static_cast<std::int32_t>(x));
  return std::copysign(truncated > x ? truncated - 1 : truncated, x);
}

}  // namespace cubic
