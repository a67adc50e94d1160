// The single-precision solver: its fixed steps, from the reduction to the roots as printed.
//
// Every quantity is a Real and every arithmetic step below is rounded to a Real on its own, in the
// order written: in single precision the order decides the last bits of each root and, near the
// snap threshold, which root pattern is reported. So no two steps are merged into one expression
// whose evaluation the compiler could rearrange, and the build forbids contraction into fused
// multiply-adds. Multiplying or dividing by 2 or 0.5 is exact.
#include "solver/solver.hpp"

#include <cmath>

#include "arithmetic/floor_instruction.hpp"
#include "solver/steps.hpp"

namespace cubic {

// ---- Reduction and classification ---------------------------------------------------------------

// x = y - s with s = b / (3a) removes the x^2 term: y^3 + 3P*y + 2Q = 0 with
//   P = c/(3a) - s^2,  Q = (s^2 - 1.5 * c/(3a)) * s + d/(2a),  disc = P^3 + Q^2.
ReducedCubic reduce_cubic(const Coefficients& coefficients) {
  const Real a = coefficients.a;
  const Real b = coefficients.b;
  const Real c = coefficients.c;
  const Real d = coefficients.d;
  ReducedCubic r;
  r.s = b / (a * 3);
  r.c3 = c / (a * 3);
  r.P = r.c3 - r.s * r.s;
  const Real h = r.s * r.s;
  const Real k = r.c3 * 1.5f;
  const Real first = (h - k) * r.s;
  const Real second = (d / a) * 0.5f;
  r.Q = first + second;
  const Real cube = (r.P * r.P) * r.P;
  const Real square = r.Q * r.Q;
  r.disc = cube + square;
  return r;
}

// The threshold is absolute and strict: |disc| < EPS counts as a repeated root whatever the size
// of the coefficients, and |disc| == EPS keeps its sign.
RootCase classify_roots(ReducedCubic& reduced) {
  if (real_abs(reduced.disc) < EPS) {
    reduced.disc = 0;
  }
  if (reduced.disc < 0) {
    return RootCase::ThreeDistinctReal;
  }
  if (reduced.disc > 0) {
    return RootCase::OneRealComplexPair;
  }
  return RootCase::RepeatedReal;
}

// ---- Small real functions -----------------------------------------------------------------------

// arc_cos(X) = HALF_PI_APPROX - atan(X / sqrt(1 - X*X)), each step rounded to a Real, and the
// last addition in double precision before the one narrowing. Rounding can put X of a
// three-real-root equation on or beyond +-1 (for (x-5)^2 (x-15) X is exactly -1, for
// (x+9)^2 (x+67) it is 1.0000001), where the formula would divide by zero or take the root of a
// negative; there the angle is its limit: 0 for X >= 1, PI_APPROX for X <= -1.
Real arc_cos(Real X) {
  if (X >= 1) {
    return 0;
  }
  if (X <= -1) {
    return PI_APPROX;
  }
  Real t = (-X) * X;
  t = t + 1;
  t = real_sqrt(t);
  t = X / t;
  t = real_atan(t);
  t = -t;
  return static_cast<Real>(static_cast<double>(t) + HALF_PI_APPROX);
}

// sign(x) * |x|^ONE_THIRD. ONE_THIRD lies 1E-8 above 1/3, so for |x| > 1 the result is larger in
// magnitude than the exact cube root by a relative 1E-8 * ln|x|.
Real cube_root(Real x) {
  const Real g = real_sign(x);
  const Real m = real_abs(x);
  const Real p = real_pow_one_third(m);
  return g * p;
}

// x = y - s rounded to the nearest multiple of EPS, a half step going up: floor((EPS/2 + y - s) /
// EPS) * EPS, the half step added first. The result is only the Real nearest to that multiple;
// once the quotient reaches 2^23 (|y - s| from about 84 on) floor changes nothing. Written once
// for either floor, which give the same bits (see with_fastest_floor).
namespace {

template <Real (*FLOOR)(Real)>
[[gnu::always_inline]] inline Real round_root_by(Real y, Real s) {
  Real t = EPS * 0.5f;
  t = t + y;
  t = t - s;
  t = t / EPS;
  t = FLOOR(t);
  return t * EPS;
}

}  // namespace

Real round_root(Real y, Real s) {
  return round_root_by<real_floor>(y, s);
}

// ---- Roots --------------------------------------------------------------------------------------

namespace {

// disc < 0, so P < 0. Trigonometric method: with R = -2 sqrt(-P) and T = arccos(2Q / (P R)) / 3
// the roots are y = R cos(T), R cos(2pi/3 + T), R cos(2pi/3 - T); as R < 0 and T lies in
// [0, pi/3], they come out smallest, largest, middle.
template <Real (*FLOOR)(Real)>
[[gnu::always_inline]] inline ThreeDistinctRoots three_distinct_roots_by(const ReducedCubic& r) {
  const Real R = -(2 * real_sqrt(-r.P));
  const Real twice_q = 2 * r.Q;
  const Real p_r = r.P * R;
  const Real X = twice_q / p_r;
  const Real T = arc_cos(X) / 3;
  const Real y1 = real_cos(T) * R;
  const Real y2 = real_cos(PI_APPROX * TWO_THIRDS + T) * R;
  const Real y3 = real_cos(PI_APPROX * TWO_THIRDS - T) * R;
  return {.smallest = round_root_by<FLOOR>(y1, r.s),
          .largest = round_root_by<FLOOR>(y2, r.s),
          .middle = round_root_by<FLOOR>(y3, r.s)};
}

// disc == 0 after the snap and Q != 0: y = -2w once and w twice, with w the cube root of Q.
template <Real (*FLOOR)(Real)>
[[gnu::always_inline]] inline SeparateAndDoubleRoots separate_and_double_roots_by(
    const ReducedCubic& r) {
  const Real w = cube_root(r.Q);
  const Real y1 = -(2 * w);
  const Real y2 = w;
  return {round_root_by<FLOOR>(y1, r.s), round_root_by<FLOOR>(y2, r.s)};
}

// disc > 0. Cardano: U = cbrt(-Q + sqrt(disc)), V = cbrt(-Q - sqrt(disc)); the real root is
// U + V and the pair is -(U + V)/2 +- i (U - V) sqrt(3)/2. U >= V, so im >= 0. im is taken as
// computed, neither shifted nor rounded to EPS.
template <Real (*FLOOR)(Real)>
[[gnu::always_inline]] inline ComplexPairRoots complex_pair_roots_by(const ReducedCubic& r) {
  const Real minus_q = -r.Q;
  const Real U = cube_root(minus_q + real_sqrt(r.disc));
  const Real V = cube_root(minus_q - real_sqrt(r.disc));
  const Real y1 = U + V;
  const Real re = (-(U + V)) * 0.5f;
  const Real im = ((U - V) * real_sqrt(3)) * 0.5f;
  return {round_root_by<FLOOR>(y1, r.s), round_root_by<FLOOR>(re, r.s), im};
}

}  // namespace

// Each kernel with the faster of the two floors, which give the same bits.
ThreeDistinctRoots three_distinct_roots(const ReducedCubic& r) {
  return with_fastest_floor<three_distinct_roots_by<real_floor>,
                            three_distinct_roots_by<floor_by_instruction>>(r);
}

SeparateAndDoubleRoots separate_and_double_roots(const ReducedCubic& r) {
  return with_fastest_floor<separate_and_double_roots_by<real_floor>,
                            separate_and_double_roots_by<floor_by_instruction>>(r);
}

ComplexPairRoots complex_pair_roots(const ReducedCubic& r) {
  return with_fastest_floor<complex_pair_roots_by<real_floor>,
                            complex_pair_roots_by<floor_by_instruction>>(r);
}

// ---- Entry --------------------------------------------------------------------------------------

namespace {

// Whether every step of the reduction stayed within the range of a Real. A step that overflows
// leaves an infinity or a NaN in a field, since no later step turns an infinite operand into a
// finite result, with one exception: the divisor a * 3, which overflows for |a| above about
// 1.134E38 and makes b / (a * 3) and c / (a * 3) zero, so that b and c would be dropped without a
// trace. It is formed once more here, as the reduction forms it.
bool fits(const Coefficients& coefficients, const ReducedCubic& r) {
  return std::isfinite(coefficients.a * 3) && std::isfinite(r.s) && std::isfinite(r.c3) &&
         std::isfinite(r.P) && std::isfinite(r.Q) && std::isfinite(r.disc);
}

}  // namespace

// When the reduction fits in a Real, every quantity of the roots fits too (|Q| and |P|^1.5 are
// then below 2E19), so only the reduction needs a check. Every value but the imaginary part of a
// complex pair has passed through round_root; each is printed as the Real's seven significant
// digits.
Answer solve(const Coefficients& coefficients) {
  Answer answer;
  ReducedCubic reduced = reduce_cubic(coefficients);
  if (!fits(coefficients, reduced)) {
    answer.fault = Fault::OutOfRange;
    return answer;
  }
  // No default: the compiler then names any root pattern that has no case.
  switch (classify_roots(reduced)) {
    case RootCase::ThreeDistinctReal: {
      const ThreeDistinctRoots x = three_distinct_roots(reduced);
      answer.pattern = Pattern::ThreeSeparate;
      answer.values[0].set_real(x.smallest);
      answer.values[1].set_real(x.largest);
      answer.values[2].set_real(x.middle);
      break;
    }
    case RootCase::RepeatedReal:
      // Exact comparison on purpose: only a Q of exactly zero makes the root triple, y = 0.
      if (reduced.Q == 0) {
        answer.pattern = Pattern::Triple;
        answer.values[0].set_real(round_root(0, reduced.s));
      } else {
        const SeparateAndDoubleRoots x = separate_and_double_roots(reduced);
        answer.pattern = Pattern::SeparateAndDouble;
        answer.values[0].set_real(x.x1);
        answer.values[1].set_real(x.x2x3);
      }
      break;
    case RootCase::OneRealComplexPair: {
      const ComplexPairRoots x = complex_pair_roots(reduced);
      answer.pattern = Pattern::ComplexPair;
      answer.values[0].set_real(x.x1);
      answer.values[1].set_real(x.re);
      answer.values[2].set_real(x.im);
      break;
    }
  }
  return answer;
}

}  // namespace cubic
