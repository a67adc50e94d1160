// The exact solver: the root pattern and the roots of a cubic whose coefficients are the decimals
// as typed, every printed digit proven.
#pragma once

#include <array>

#include "console/console.hpp"

namespace cubic {

// Writes the exact root pattern of the equation a x^3 + b x^2 + c x + d = 0 (a != 0) as the
// dialogue's headline, then its roots, each the exact value rounded once to seven significant
// digits (a rational root exactly halfway between two such values to the one with an even last
// digit), on the dialogue's root lines: three separate roots in ascending order, a double root
// once behind "x2=x3=", and a complex pair as its real part and its positive imaginary part.
// Nothing overflows: every equation with a != 0 gets its roots, whatever their magnitude.
void solve_exactly_and_report(Console& console, const std::array<DecimalNumber, 4>& coefficients);

}  // namespace cubic
