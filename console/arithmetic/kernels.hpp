// The project's own double-precision kernels for the two functions the solver calls most: the
// cosine on the angles of three real roots and the power with exponent ONE_THIRD. Plain double
// arithmetic in a fixed order, with no call to the platform's library, so they give the same bits
// on every IEEE machine.
#pragma once

#include "console/arithmetic/real.hpp"

namespace cubic::detail {

// The cosine of angles from 0 to a little above pi: the solver's angles T, 2pi/3 + T and
// 2pi/3 - T lie in [0, 3.1415932].
inline constexpr Real COS_KERNEL_LIMIT = 3.2f;

// cos(x) for 0 <= x <= COS_KERNEL_LIMIT, relative error below 2^-50.
double cos_kernel(Real x);

// x^ONE_THIRD for finite x > 0, relative error below 2^-50.
double pow_one_third_kernel(Real x);

}  // namespace cubic::detail
