// real_pow_one_third: x to the power ONE_THIRD for a Real x >= 0, correctly rounded; 0 for x = 0.
//
// ONE_THIRD is 11184811 / 2^25, the Real just above 1/3, and the power rounded here is exactly
// that one, not a cube root. For 2^-149 <= x < 2^128 the result lies between about 2^-50 and 2^43,
// far from overflow and underflow. The fast path is the project's own kernel (kernels.cpp: error
// below 2^-50, the same bits on every machine, cheaper than the platform's pow); the rounding test
// of rounding.hpp takes its narrowed value when that is safe, and MPFR decides the rest.
#include "console/arithmetic/arithmetic.hpp"
#include "console/arithmetic/kernels.hpp"
#include "console/arithmetic/rounding.hpp"

namespace cubic {

namespace detail {

double fast_double_pow_one_third(Real x) {
  return pow_one_third_kernel(x);
}

std::optional<Real> fast_pow_one_third(Real x) {
  return round_if_determined(pow_one_third_kernel(x));
}

}  // namespace detail

Real real_pow_one_third(Real x) {
  // Yes, we're comparing floats for equality: both zeros give +0, which pow(-0, y) would too,
  // but without a call.
  if (x == 0) {
    return 0;
  }
  const std::optional<Real> result = detail::fast_pow_one_third(x);
  if (result) [[likely]] {
    return *result;
  }
  return detail::slow_pow_one_third(x);
}

}  // namespace cubic
