// Real arithmetic services.
//
// Square root is IEEE's correctly rounded operation on binary32. Floor, sign and absolute value
// are exact. Arc tangent, cosine and the power with exponent ONE_THIRD are evaluated in double
// precision and then rounded to Real: the double result lies within about one double ulp of the
// true value, so the narrowed result is the correctly rounded Real except for the rare inputs
// whose true value lies within that distance of a midpoint between two Reals.
#include <cfloat>
#include <cmath>

#include "console/console.hpp"

// Each Real operation must be rounded to binary32 on its own; an evaluation method that keeps
// float expressions in wider registers would change the solver's results.
static_assert(FLT_EVAL_METHOD == 0, "Real arithmetic must round every step to binary32");

namespace cubic {

Real real_sqrt(Real x) {
  return std::sqrt(x);
}

Real real_atan(Real x) {
  return static_cast<Real>(std::atan(double{x}));
}

Real real_cos(Real x) {
  return static_cast<Real>(std::cos(double{x}));
}

Real real_pow_one_third(Real x) {
  if (x == 0) {
    return 0;
  }
  return static_cast<Real>(std::pow(double{x}, double{ONE_THIRD}));
}

Real real_floor(Real x) {
  return std::floor(x);
}

Real real_sign(Real x) {
  return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
}

Real real_abs(Real x) {
  return std::fabs(x);
}

}  // namespace cubic
