// The single-precision solver: the roots of a*x^3 + b*x^2 + c*x + d = 0 by fixed steps in Reals.
#pragma once

#include "answer/answer.hpp"
#include "arithmetic/real.hpp"

namespace cubic {

// The equation as typed: a multiplies x^3, b x^2, c x, and d is the constant term.
struct Coefficients {
  Real a = 0;
  Real b = 0;
  Real c = 0;
  Real d = 0;
};

// 1E-5 as a Real (9.99999974737875e-06): the snap threshold of the discriminant, absolute and
// strict, and the step to which printed roots are rounded.
inline constexpr Real EPS = 1e-5f;

// 3.141593 as a Real (3.14159298), two ulps above the Real nearest to pi (3.14159274).
inline constexpr Real PI_APPROX = 3.141593f;

// The root pattern and the roots of the equation (a != 0) by the method's fixed steps in single
// precision, each root rounded as printed: in the order smallest, largest, middle for three
// separate roots (as the trigonometric method gives them). Coefficients whose reduced form does
// not fit in a Real have no roots: Fault::OutOfRange.
Answer solve(const Coefficients& coefficients);

}  // namespace cubic
