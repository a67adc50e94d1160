// Real: the one number type of the solver.
#pragma once

#include <cfloat>

namespace cubic {

// Every quantity of the solver is an IEEE binary32 value; each arithmetic step on it is rounded
// to nearest on its own.
using Real = float;

// Each Real operation must be rounded to binary32 on its own; an evaluation method that keeps
// float expressions in wider registers would change the solver's results.
static_assert(FLT_EVAL_METHOD == 0, "Real arithmetic must round every step to binary32");

}  // namespace cubic
