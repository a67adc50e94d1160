// The number format: how the console writes a Real.
#pragma once

#include <string>

#include "console/arithmetic/real.hpp"

namespace cubic::detail {

// A sign position ('-' or a space), then the value rounded to 7 significant digits: in fixed
// notation when the rounded magnitude lies in [1E-5, 1E7), otherwise as d.dddddde+XX; trailing
// zeros of the fraction and a bare decimal point are dropped. Both zeros are " 0".
// library_digits_only takes the seven digits from the library's general conversion alone, as the
// reference that the faster exact path is tested against.
std::string format_number(Real value, bool library_digits_only = false);

}  // namespace cubic::detail
