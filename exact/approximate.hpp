// Approximations in long double, where the exact searches start. Nothing printed depends on
// them: they only save comparisons.
#pragma once

#include <array>

#include "exact/digits.hpp"

namespace cubic::exact {

// The coefficient times 10^extra from its first 19 significant digits.
long double rough_value(const SignificantDigits& digits, long extra = 0);

// The power of ten of the coefficient's leading digit.
long leading_power(const SignificantDigits& digits);

// The three real roots in ascending order, of a x^3 + b x^2 + c x + d with a != 0.
std::array<double, 3> guess_three_roots(const std::array<long double, 4>& coefficients);

// The real root, and the real and imaginary parts of the complex pair.
std::array<double, 3> guess_complex_pair(const std::array<long double, 4>& coefficients);

}  // namespace cubic::exact
