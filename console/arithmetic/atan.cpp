// real_atan: the arc tangent of a Real, correctly rounded.
//
// atan is odd and increasing, with |atan(x)| < pi/2 and atan(x) = x - x^3/3 + ... near 0, so
// every result is finite and, for a subnormal x, the Real x itself. The platform's double atan of
// the widened argument (exact) is within its stated error of the true value; the rounding test of
// rounding.hpp takes its narrowed value when that is safe, and MPFR decides the rest.
//
// This file is compiled with -fno-builtin-atan (console/arithmetic/CMakeLists.txt): otherwise a
// compiler allowed to relax IEEE semantics may turn (float)atan((double)x) into atanf(x), whose
// error is not bounded by the rounding test's assumption, and it could fold calls on constants
// with its own arithmetic.
#include <cmath>

#include "console/arithmetic/arithmetic.hpp"
#include "console/arithmetic/rounding.hpp"

namespace cubic {

namespace detail {

double fast_double_atan(Real x) {
  return std::atan(double{x});
}

}  // namespace detail

Real real_atan(Real x) {
  return detail::correctly_rounded<detail::fast_double_atan, detail::slow_atan>(x);
}

}  // namespace cubic
