// The scaled equation A x^3 + B x^2 + C x + D in one number type, and the signs that compare its
// roots with rational points. Every formula is written once, over the number type: the doubles
// with error bounds (Bounded), which decide nearly every sign in a few dozen operations and say
// UNDECIDED for the rest, the same with an exponent of their own (Far) for coefficients beyond
// the doubles' range, and GMP's whole numbers (Whole), which decide them all.
#pragma once

#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "exact/bounded.hpp"
#include "exact/checked.hpp"
#include "exact/digits.hpp"
#include "exact/far.hpp"
#include "exact/rounding.hpp"
#include "exact/whole.hpp"

namespace cubic::exact {

// A point num / den with den > 0.
template <typename Number>
struct Point {
  Number num;
  Number den;
};

// The running sum and power of Horner's steps for a polynomial at a point.
template <typename Number>
struct Horner {
  Number sum;
  Number power;
};

// The whole numbers also keep the powers of the last denominator, den^1, den^2, ...: the two
// halfway points around a value beyond seven digits, and the polynomials of Sturm's count at one
// point, share it, and its powers are products as long as the point's numerator.
template <>
struct Horner<Whole> {
  Whole sum;
  Whole power;
  Whole den;
  std::vector<Whole> powers;
};

// A fraction numerator / denominator with a positive denominator.
template <typename Number>
struct Fraction {
  Number numerator;
  Number denominator;
};

// The whole numbers in which a number type takes the fractions of repeated roots, exact so that
// a root on a point is found on it: for the doubles 128-bit numbers, checked.
inline Checked exactly(const Bounded& x) {
  return Checked::of(x);
}
inline const Whole& exactly(const Whole& x) {
  return x;
}
// The far-ranging doubles in themselves: a fraction's sign is theirs where the bound tells it.
inline const Far& exactly(const Far& x) {
  return x;
}

// The values that the comparisons place: a real root (any of three, or the one beside a pair), the
// pair's real and imaginary parts, and the roots of a zero discriminant.
enum class Value { Root, RealPart, ImaginaryPart, TripleRoot, DoubleRoot, SeparateRoot };

template <typename Number>
class Equation {
 public:
  using Exact = std::remove_cvref_t<decltype(exactly(std::declval<Number>()))>;

  // The typed coefficients times the one power of ten that makes all four whole (10^-lowest), so
  // that the equation has the typed one's roots. False when the number type cannot hold them
  // with a useful bound; then every sign is UNDECIDED.
  bool set(const std::array<SignificantDigits, 4>& coefficients, long lowest);
  bool usable() const { return usable_; }
  // The coefficients as set (the doubles' try only).
  std::array<long double, 4> values() const;

  // The sign of the discriminant 18ABCD - 4B^3 D + B^2 C^2 - 4AC^3 - 27A^2 D^2 (a positive
  // multiple of the typed equation's).
  int discriminant_sign();
  // The discriminant as the whole numbers make it, exactly, where this number type's bound could
  // not tell its sign: the terms that cancel in it (by hundreds of digits for a pair far closer
  // to each other than to the real root) cancel in no formula that takes it whole.
  void take_discriminant(const Whole& exact) {
    set_wide(discriminant_, exact.get_mpz_t());
    discriminant_set_ = true;
  }
  const Number& discriminant() const { return discriminant_; }
  // After discriminant_sign: -discriminant / 4A^4, when it is known closely; then true.
  bool discriminant_ratio(long double& ratio) const;

  // ---- A zero discriminant: the repeated root and the other are fractions of the coefficients.
  // 1 when the root is triple (B^2 = 3AC), 0 when not.
  int triple();
  int compare_triple_root(const Halfway& x);
  int compare_double_root(const Halfway& x);
  int compare_separate_root(const Halfway& x);
  // The triple or double root, then the separate one, roughly, where the searches start; false
  // when this number type cannot tell.
  bool repeated_root_guesses(std::array<double, 2>& guesses);

  // ---- A positive discriminant: three simple real roots, told apart by counting with the Sturm
  // sequence how many lie below a point. The sign of root `index` (0 the smallest) minus x.
  int compare_root(int index, const Halfway& x);
  // Told that the discriminant is positive, as where another number type decided it: Sturm's
  // sequence then changes its sign three times far below the roots and never far above them, so
  // that its last term has A's sign, however far its terms cancel (as for roots of magnitudes far
  // apart, beyond what the bound can tell).
  void set_positive_discriminant() { positive_discriminant_ = true; }
  // The doubles only: which of the three intervals that the separators bound (0 to 2) holds a
  // point beyond seven digits, or -1 where they cannot tell (UNDECIDED is a number of them).
  int interval_of_wide(const Halfway& x);
  // Root `index` compared with a point known to lie in the root's own interval of the
  // separators, where P is monotonic: from the sign of P alone, a third of Sturm's count.
  int compare_root_in_its_interval(int index, const Halfway& x);

  // ---- A negative discriminant: one real root r and the pair t +- i s.
  int compare_real_root(const Halfway& x);
  int compare_real_part(const Halfway& x);
  int compare_imaginary_part(const Halfway& x);

  // A polynomial c[0] + c[1] v + ... with whole coefficients of which the value is a root, where
  // Newton's steps start for many digits (the whole numbers only).
  void polynomial_of(Value value, std::vector<Whole>& c);

 private:
  struct Repeated {
    int triple = UNDECIDED;
    Fraction<Exact> triple_root, double_root, separate_root;
  };
  struct Sturm {
    // P' = 3A x^2 + 2B x + C, sign(A) ((2B^2 - 6AC) x + BC - 9AD) = e x + f and, when that is
    // not constant, the constant -(3A f^2 - 2B e f + C e^2).
    Number slope2, slope1, e, f, last;
    int sign_last = 0;
    int changes_below = UNDECIDED;  // sign changes far below every root
    // Two doubles between the three roots, near the critical points, when the signs of P there
    // prove it (the doubles' try only).
    bool separated = false;
    double separators[2] = {0, 0};
  };
  struct Pair {
    // Its real part is the one real root of 8A^2 t^3 + 8AB t^2 + 2(B^2 + AC) t + BC - AD; with
    // W = 9 A^2 s^2, its imaginary part s solves 4 (W - K)(4W - K)^2 = 27 G^2, with
    // K = 9AC - 3B^2 and G = 2B^3 - 9ABC + 27A^2 D, where W increases through the one root.
    Number r3, r2, r1, r0, k, g, nine_a2;
    // 64 W^3 - 96 K W^2 + 36 K^2 W + 729 A^2 discriminant, and W - K for G = 0.
    Number w0, w1, w2, w3, minus_k, one;
    int sign_g = UNDECIDED;
  };

  // A point and the steps of a comparison at it, kept so that the whole numbers reuse their
  // storage from one comparison to the next.
  struct Kept {
    Point<Number> at;
    Horner<Number> horner;
    Point<Number> w;  // W at the point
    Point<Exact> exact_at;
    Exact difference;
  };

  const Repeated& repeated();
  const Sturm& sturm();
  const Pair& pair();
  int place_by_separators(const Sturm& s, int index, const Halfway& x) const;

  Number a_, b_, c_, d_, discriminant_;
  int sign_a_ = 0;
  bool usable_ = false;
  bool positive_discriminant_ = false;
  // Each stage is made on first use, once an equation.
  bool discriminant_set_ = false, repeated_set_ = false, sturm_set_ = false, pair_set_ = false;
  Repeated repeated_;
  Sturm sturm_;
  Pair pair_;
  Kept kept_;
  std::string text_;  // scratch for reading digits
};

// What only one number type has: the doubles' values, their critical points, and the ratio from
// each type's own way of reaching a long double.
template <>
std::array<long double, 4> Equation<Bounded>::values() const;
template <>
bool Equation<Bounded>::discriminant_ratio(long double& ratio) const;
template <>
bool Equation<Far>::discriminant_ratio(long double& ratio) const;
template <>
bool Equation<Whole>::discriminant_ratio(long double& ratio) const;
template <>
void Equation<Whole>::polynomial_of(Value value, std::vector<Whole>& c);
template <>
int Equation<Bounded>::interval_of_wide(const Halfway& x);
template <>
int Equation<Bounded>::place_by_separators(const Sturm& s, int index, const Halfway& x) const;

extern template class Equation<Bounded>;
extern template class Equation<Far>;
extern template class Equation<Whole>;

}  // namespace cubic::exact
