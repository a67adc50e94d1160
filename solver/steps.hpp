// The stages of the solver, declared for its tests.
#pragma once

#include "console/console.hpp"
#include "solver/solver.hpp"

namespace cubic {

// The equation reduced by x = y - s to y^3 + 3P*y + 2Q = 0, with disc = P^3 + Q^2.
struct ReducedCubic {
  Real s = 0;
  Real c3 = 0;
  Real P = 0;
  Real Q = 0;
  Real disc = 0;
};

// The root pattern, from the sign of the snapped disc; the values index the reports from 1.
enum class RootCase { ThreeDistinctReal = 1, RepeatedReal = 2, OneRealComplexPair = 3 };

// 1.570796 in double precision, about 3.3E-7 below pi/2.
inline constexpr double HALF_PI_APPROX = 1.570796;

// 2/3 rounded to the nearest Real: 0.666666686534881.
inline constexpr Real TWO_THIRDS = 2.0f / 3.0f;

// The values a report writes, in the order written: x1, x2 and x3 for three separate roots; x1 and
// x2=x3 for a repeated root (x1 alone when it is triple); x1, the real part and the imaginary part
// for a complex pair. Every value but the imaginary part has passed through round_root.
struct RootValues {
  Real first = 0;
  Real second = 0;
  Real third = 0;
};

ReducedCubic reduce_cubic(const Coefficients& coefficients);  // disc not yet snapped
RootCase classify_roots(ReducedCubic& reduced);               // snaps disc
RootValues three_distinct_values(const ReducedCubic& reduced);
RootValues repeated_values(const ReducedCubic& reduced);
RootValues complex_pair_values(const ReducedCubic& reduced);
void report_three_distinct(Console& console, const ReducedCubic& reduced);
void report_repeated(Console& console, const ReducedCubic& reduced);
void report_complex_pair(Console& console, const ReducedCubic& reduced);

Real arc_cos(Real X);
Real cube_root(Real x);
Real round_root(Real y, Real s);

}  // namespace cubic
