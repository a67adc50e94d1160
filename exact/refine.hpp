// Newton's steps in GMP's floating numbers: where a search for many digits starts.
#pragma once

#include <vector>

#include "exact/whole.hpp"

namespace cubic::exact {

// The root of c[0] + c[1] x + ... + c[n] x^n (whole coefficients) that Newton's steps reach from
// `start`, with the precision doubled from 64 bits to `bits`. An estimate only: the exact search
// that starts at it decides every digit, so a step that lands elsewhere (a root of the
// polynomial other than the one wanted) costs comparisons, never a digit.
mpf_class refine_root(const std::vector<Whole>& c, const mpf_class& start, unsigned long bits);

}  // namespace cubic::exact
