// The stages of the single-precision solver: the reduction, the classification, the root values
// of each pattern and the small real functions they use.
#pragma once

#include "arithmetic/arithmetic.hpp"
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

// The root pattern, from the sign of the snapped disc.
enum class RootCase { ThreeDistinctReal, RepeatedReal, OneRealComplexPair };

// 1.570796 in double precision, about 3.3E-7 below pi/2.
inline constexpr double HALF_PI_APPROX = 1.570796;

// 2/3 rounded to the nearest Real: 0.666666686534881.
inline constexpr Real TWO_THIRDS = 2.0f / 3.0f;

// The values of each pattern, in the order the report writes them. Every value but the imaginary
// part of a complex pair has passed through round_root. A triple root needs no record: it is
// round_root(0, s). The three distinct roots are written smallest, largest, middle (as x1, x2, x3).
struct ThreeDistinctRoots {
  Real smallest = 0;
  Real largest = 0;
  Real middle = 0;
};

struct SeparateAndDoubleRoots {
  Real x1 = 0;    // the single root
  Real x2x3 = 0;  // the double root
};

struct ComplexPairRoots {
  Real x1 = 0;  // the real root
  Real re = 0;  // the real part of the pair
  Real im = 0;  // the imaginary part, as computed (not shifted, not rounded to EPS)
};

ReducedCubic reduce_cubic(const Coefficients& coefficients);           // disc not yet snapped
RootCase classify_roots(ReducedCubic& reduced);                        // snaps disc
ThreeDistinctRoots three_distinct_roots(const ReducedCubic& reduced);  // disc < 0
SeparateAndDoubleRoots separate_and_double_roots(const ReducedCubic& reduced);  // disc = 0, Q != 0
ComplexPairRoots complex_pair_roots(const ReducedCubic& reduced);               // disc > 0

Real arc_cos(Real X);
Real cube_root(Real x);
Real round_root(Real y, Real s);

}  // namespace cubic
