// The cubic solver: finds the roots of a*x^3 + b*x^2 + c*x + d = 0 and writes them.
#pragma once

#include <string_view>

#include "arithmetic/arithmetic.hpp"
#include "console/console.hpp"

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

// The line with which solve_and_report answers coefficients whose reduced form does not fit in a
// Real.
inline constexpr std::string_view OUT_OF_RANGE = "coefficients out of range";

// Writes the root pattern of the equation (a != 0) as a headline, then its roots on one line (two
// for a complex pair); the last item ends its line. Coefficients whose reduced form does not fit
// in a Real get the one line OUT_OF_RANGE instead.
void solve_and_report(Console& console, const Coefficients& coefficients);

// Whether solve_and_report would report the roots of the equation (a != 0) rather than write
// OUT_OF_RANGE: for a caller that must tell the two apart before anything is written.
bool reduced_form_fits(const Coefficients& coefficients);

}  // namespace cubic
