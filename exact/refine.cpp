// Newton's steps with the precision doubled at each: the error roughly squares at each step near
// a simple root, so each precision gets the digits the next one builds on.
#include "exact/refine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace cubic::exact {

namespace {

// A start's first good bits: seven digits, or a long double's roots, hold at least this many.
constexpr unsigned long START_BITS = 20;
// Bits beyond those doubled at each step, for the roundings of a step's own evaluation.
constexpr unsigned long GUARD_BITS = 16;

}  // namespace

mpf_class refine_root(const std::vector<Whole>& c, const mpf_class& start, unsigned long bits,
                      bool& converged, const mpf_class& scale) {
  converged = false;
  mpf_class x(start, bits);
  if (c.size() < 2) {
    return x;
  }
  // The precisions from the last down: each about half the next, so that a step from a start
  // good to half its precision makes it good to all of it, until one holds the start's bits.
  std::vector<unsigned long> precisions{bits};
  while (precisions.back() > 2 * START_BITS + GUARD_BITS) {
    precisions.push_back(precisions.back() / 2 + GUARD_BITS);
  }
  std::vector<mpf_class> coefficients;
  coefficients.reserve(c.size());
  for (const Whole& whole : c) {
    coefficients.emplace_back(whole, bits);
  }
  mpf_class value(0, bits);
  mpf_class slope(0, bits);
  mpf_class step(0, bits);
  for (auto precision = precisions.rbegin(); precision != precisions.rend(); ++precision) {
    x.set_prec(*precision);
    value.set_prec(*precision);
    slope.set_prec(*precision);
    step.set_prec(*precision);
    value = coefficients.back();
    slope = 0;
    for (std::size_t i = coefficients.size() - 1; i-- > 0;) {
      slope = slope * x + value;
      value = value * x + coefficients[i];
    }
    if (sgn(slope) == 0) {
      break;
    }
    step = value / slope;
    x -= step;
  }
  x.set_prec(bits);
  // Beside a simple root the last step, from a start good to half the bits, is of the order of
  // 2^(-bits/2) |x|; a cluster's steps shrink by a constant ratio instead, and stay far larger.
  const mpf_class& larger = abs(x) > scale ? mpf_class(abs(x)) : scale;
  if (sgn(step) == 0) {
    converged = true;
  } else if (sgn(larger) != 0) {
    long larger_exponent = 0;
    long step_exponent = 0;
    mpf_get_d_2exp(&larger_exponent, larger.get_mpf_t());
    mpf_get_d_2exp(&step_exponent, step.get_mpf_t());
    converged = step_exponent < larger_exponent - static_cast<long>(bits / 2 - 2 * GUARD_BITS);
  }
  return x;
}

mpf_class depressed_root(const Whole& a, const Whole& b, const Whole& c, const Whole& d, int index,
                         unsigned long bits, bool& converged) {
  converged = false;
  // 27 a^2 P(x) = u^3 + K u + G with K = 9ac - 3b^2 < 0 and G = 2b^3 - 9abc + 27 a^2 d, from
  // x = (u - b) / 3a.
  const Whole k = 9 * a * c - 3 * b * b;
  const Whole g = 2 * b * b * b - 9 * a * b * c + 27 * a * a * d;
  if (sgn(k) >= 0) {
    return mpf_class(0, bits);
  }
  // u = s v with s = sqrt(-K/3) gives v^3 - 3v + G/s^3 = 0, whose roots are 2 cos(phi) with
  // cos(3 phi) = -G / 2s^3, in [-1, 1] for three real roots.
  constexpr unsigned long ROUGH = 128;
  mpf_class s(-k, ROUGH);
  s /= 3;
  mpf_sqrt(s.get_mpf_t(), s.get_mpf_t());
  mpf_class ratio(g, ROUGH);
  ratio /= 2 * s * s * s;
  const long double cosine = std::clamp(-static_cast<long double>(ratio.get_d()), -1.0L, 1.0L);
  const long double phi = std::acos(cosine) / 3;
  // const, not constexpr: a compiler for a machine whose long double is a pair of doubles folds
  // no such division.
  const long double THIRD_TURN = 2 * std::numbers::pi_v<long double> / 3;
  // 2 cos(phi - 2 pi j / 3) for j = 2, 1, 0 ascend (phi in [0, pi / 3]); u ascends with x
  // when a > 0 and descends when a < 0.
  const int j_of_index[3] = {2, 1, 0};
  const int ascending = sgn(a) > 0 ? index : 2 - index;
  const long double v = 2 * std::cos(phi - THIRD_TURN * j_of_index[ascending]);
  mpf_class u0(s, bits);
  u0 *= mpf_class(static_cast<double>(v), bits);
  // x = (u - b) / 3a keeps u's bits unless x is far smaller than b / 3a, where they cancel; an
  // estimate so lost only fails the check around it.
  const mpf_class u = refine_root({g, k, 0, 1}, u0, bits, converged, abs(mpf_class(b, bits)));
  mpf_class x(u, bits);
  x -= mpf_class(b, bits);
  x /= mpf_class(3 * a, bits);
  return x;
}

namespace {

// The power of two of |x|'s leading bit, or far below any other for 0: a quarter of the least
// long, from which the few bits taken off below cannot overflow, on a machine of 32-bit longs too.
long binary_exponent(const mpf_class& x) {
  if (sgn(x) == 0) {
    return std::numeric_limits<long>::min() / 4;
  }
  long exponent = 0;
  mpf_get_d_2exp(&exponent, x.get_mpf_t());
  return exponent;
}

}  // namespace

bool others_from_root(const Whole& a, const Whole& b, const Whole& c, const mpf_class& r,
                      unsigned long bits, std::array<mpf_class, 2>& others) {
  const mpf_class a_float(a, bits);
  const mpf_class b_over_a = mpf_class(b, bits) / a_float;
  mpf_class beta(0, bits);
  beta = b_over_a + r;
  const mpf_class c_over_a = mpf_class(c, bits) / a_float;
  const mpf_class r_beta = r * beta;
  mpf_class gamma(0, bits);
  gamma = c_over_a + r_beta;
  if (binary_exponent(beta) < std::max(binary_exponent(b_over_a), binary_exponent(r)) - LOSS_BITS ||
      binary_exponent(gamma) <
          std::max(binary_exponent(c_over_a), binary_exponent(r_beta)) - LOSS_BITS) {
    return false;
  }
  const mpf_class beta_squared = beta * beta;
  mpf_class discriminant(0, bits);
  discriminant = beta_squared - 4 * gamma;
  const long terms = std::max(binary_exponent(beta_squared), binary_exponent(gamma) + 2);
  if (sgn(discriminant) <= 0 || binary_exponent(discriminant) < terms - LOSS_BITS) {
    return false;
  }
  mpf_sqrt(discriminant.get_mpf_t(), discriminant.get_mpf_t());
  // q = -(beta + sign(beta) sqrt) / 2 adds two numbers of one sign; the other root is gamma / q.
  mpf_class q(0, bits);
  q = sgn(beta) >= 0 ? mpf_class(-(beta + discriminant) / 2) : mpf_class((discriminant - beta) / 2);
  if (sgn(q) == 0) {
    return false;
  }
  mpf_class other(0, bits);
  other = gamma / q;
  others[0].set_prec(bits);
  others[1].set_prec(bits);
  others[0] = q < other ? q : other;
  others[1] = q < other ? other : q;
  return true;
}

void pair_from_real_root(const Whole& a, const Whole& b, const Whole& c, const mpf_class& r,
                         unsigned long bits, PairParts& parts) {
  parts.has_real = false;
  parts.has_imaginary = false;
  const mpf_class a_float(a, bits);
  const mpf_class b_over_a = mpf_class(b, bits) / a_float;
  mpf_class t(0, bits);
  t = -(b_over_a + r) / 2;
  const long t_terms = std::max(binary_exponent(b_over_a), binary_exponent(r));
  if (binary_exponent(t) < t_terms - LOSS_BITS) {
    return;
  }
  parts.has_real = true;
  parts.real.set_prec(bits);
  parts.real = t;
  const mpf_class c_over_a = mpf_class(c, bits) / a_float;
  const mpf_class two_r_t = 2 * r * t;
  const mpf_class t_squared = t * t;
  mpf_class square(0, bits);
  square = c_over_a - two_r_t - t_squared;
  const long square_terms =
      std::max({binary_exponent(c_over_a), binary_exponent(two_r_t), binary_exponent(t_squared)});
  if (sgn(square) <= 0 || binary_exponent(square) < square_terms - LOSS_BITS) {
    return;
  }
  parts.has_imaginary = true;
  parts.imaginary.set_prec(bits);
  mpf_sqrt(parts.imaginary.get_mpf_t(), square.get_mpf_t());
}

}  // namespace cubic::exact
