// The exact solver: the root pattern and the roots of a cubic whose coefficients are the decimals
// as typed, every printed digit proven.
#pragma once

#include <array>

#include "answer/answer.hpp"
#include "numbers/number_parse.hpp"

namespace cubic {

// The exact root pattern of the equation a x^3 + b x^2 + c x + d = 0 (a != 0) with its
// coefficients as typed, and its roots, each the exact value rounded once to `digits`
// significant digits, from 1 to 10000 (a rational root exactly halfway between two such values to
// the one with an even last digit): three separate roots in ascending order, and a complex pair as
// its real part and its positive imaginary part. Nothing overflows: every equation with a != 0 gets
// its roots, whatever their magnitude.
Answer solve_exactly(const std::array<DecimalNumber, 4>& coefficients, int digits = 7);

}  // namespace cubic
