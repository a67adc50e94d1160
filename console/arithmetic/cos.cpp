// real_cos: the cosine of a Real in radians, correctly rounded.
//
// The solver's angles lie in [0, 3.1415932]; there the project's own kernel (kernels.cpp, error
// below 2^-50) is the fast path, cheaper than the platform's general cosine and the same on every
// machine. Every other argument takes the platform's double cos.
//
// The platform's double cos of the widened argument (exact) reduces the argument modulo pi/2 with
// enough bits of pi for every double (glibc and the fdlibm family use a Payne-Hanek reduction for
// large arguments), so its error bound holds relative to the result even near the zeros of cos:
// the Real closest to an odd multiple of pi/2 still gives |cos(x)| above 2^-30, far from any
// underflow. The rounding test of rounding.hpp takes its narrowed value when that is safe, and
// MPFR decides the rest.
//
// Compiled with -fno-builtin-cos (console/CMakeLists.txt), so that (float)cos((double)x) is never
// replaced by cosf(x) nor folded by the compiler's own arithmetic.
#include <cmath>

#include "console/arithmetic/arithmetic.hpp"
#include "console/arithmetic/kernels.hpp"
#include "console/arithmetic/rounding.hpp"

namespace cubic {

namespace detail {

double fast_double_cos(Real x) {
  const Real magnitude = real_abs(x);  // cos is even
  if (magnitude <= COS_KERNEL_LIMIT) {
    return cos_kernel(magnitude);
  }
  return std::cos(double{x});
}

std::optional<Real> fast_cos(Real x) {
  return round_if_determined(fast_double_cos(x));
}

}  // namespace detail

Real real_cos(Real x) {
  const std::optional<Real> result = detail::fast_cos(x);
  if (result) [[likely]] {
    return *result;
  }
  return detail::slow_cos(x);
}

}  // namespace cubic
