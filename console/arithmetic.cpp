// Real arithmetic services: the exact and IEEE operations.
//
// Square root is IEEE's correctly rounded operation on binary32. Floor, sign and absolute value
// are exact. Arc tangent, cosine and the power with exponent ONE_THIRD are correctly rounded too,
// each in a file of its own (atan.cpp, cos.cpp, pow_one_third.cpp; the method in rounding.hpp).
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
