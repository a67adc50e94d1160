// The common coefficient line, read in one pass.
#pragma once

#include <span>
#include <string_view>

#include "console/arithmetic/real.hpp"

namespace cubic::detail {

// Reads `line` when it holds exactly values.size() short decimals separated by commas, with
// optional spaces or tabs around each, and stores them in `values`; gives false, with `values` as
// scratch, for any other line, which the full rules then read or refuse. A short decimal has an
// optional sign, digits with an optional point (whose digits, leading zeros aside, make a whole
// number below 2^53), and an optional exponent of one or two digits; the power of ten of its last
// digit lies within +-22.
bool read_short_number_line(std::string_view line, std::span<Real> values);

}  // namespace cubic::detail
