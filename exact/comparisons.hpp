// The exact comparisons of the roots with points: each a formula tried first in the doubles with
// their error bounds, where those cannot hold the coefficients in the far-ranging doubles, and
// where those cannot tell, in the whole numbers; the last two are set up only when first asked,
// once an equation.
#pragma once

#include <array>
#include <vector>

#include "exact/bounded.hpp"
#include "exact/digits.hpp"
#include "exact/equation.hpp"
#include "exact/far.hpp"
#include "exact/rounding.hpp"
#include "exact/whole.hpp"
#include "numbers/number_parse.hpp"

namespace cubic::exact {

// Its numbers are kept for the run so that their storage is reused.
class Comparisons {
 public:
  void set(const std::array<DecimalNumber, 4>& coefficients);

  int discriminant_sign() {
    const int s = doubles_.discriminant_sign();
    return s != UNDECIDED ? s : discriminant_sign_beyond_doubles();
  }

  // The coefficients (scaled alike, which leaves the roots as they are) where the searches start,
  // of the equation in y = x / 10^approximation_shift(): a shift that brings coefficients far
  // beyond a long double's range back into it, and roots of any magnitude with them.
  std::array<long double, 4> approximations();
  long approximation_shift() const { return shift_; }

  // A zero discriminant: whether the root is triple.
  bool set_repeated_roots() {
    return decide([](auto& equation) { return equation.triple(); }) == 1;
  }
  // The triple or double root, then the separate one, roughly, where their searches start.
  std::array<double, 2> repeated_root_guesses();
  int compare_triple_root(const Halfway& x) {
    return decide([&](auto& equation) { return equation.compare_triple_root(x); });
  }
  int compare_double_root(const Halfway& x) {
    return decide([&](auto& equation) { return equation.compare_double_root(x); });
  }
  int compare_separate_root(const Halfway& x) {
    return decide([&](auto& equation) { return equation.compare_separate_root(x); });
  }

  int compare_root(int index, const Halfway& x) {
    if (x.wide != nullptr) [[unlikely]] {
      return compare_root_beyond_seven_digits(index, x);
    }
    return decide([&](auto& equation) { return equation.compare_root(index, x); });
  }

  // The imaginary part s of the pair from the discriminant, -4A^4 s^2 |r - t - is|^4, given the
  // real root r, the real part t and a first guess: better than the guess when s is small beside
  // |r - t|, where the guess, a difference of near squares, is mostly rounding. As the value times
  // 10^-shift, for parts below a double's range.
  double imaginary_part(double root, double real_part, double guess, long& shift);

  int compare_real_root(const Halfway& x) {
    return decide([&](auto& equation) { return equation.compare_real_root(x); });
  }
  int compare_real_part(const Halfway& x) {
    return decide([&](auto& equation) { return equation.compare_real_part(x); });
  }
  int compare_imaginary_part(const Halfway& x) {
    return decide([&](auto& equation) { return equation.compare_imaginary_part(x); });
  }

  // The polynomial of which the value is a root, for Newton's steps towards many digits.
  const std::vector<Whole>& polynomial(Value value) {
    wholes().polynomial_of(value, polynomial_);
    return polynomial_;
  }

 private:
  template <typename Formula>
  int decide(Formula&& formula) {
    const int s = formula(doubles_);
    return s != UNDECIDED ? s : beyond_doubles(formula);
  }
  // Where the doubles cannot hold the coefficients (beyond their range, or of more digits), the
  // far-ranging doubles try first: at far magnitudes they decide nearly every sign in a few
  // hundred operations, where the whole numbers multiply numbers of tens of thousands of digits.
  // Their way is out of line and the whole numbers' call stays as it was: inlined, or with the
  // whole of this out of line, the searches around the comparisons were inlined otherwise and a
  // varied session took about 1% longer.
  template <typename Formula>
  int beyond_doubles(Formula& formula) {
    if (!doubles_.usable()) [[unlikely]] {
      return far_then_wholes(formula);
    }
    return formula(wholes());
  }
  template <typename Formula>
  [[gnu::noinline]] int far_then_wholes(Formula& formula) {
    const int s = formula(far());
    return s != UNDECIDED ? s : formula(wholes());
  }
  Equation<Far>& far();
  Equation<Whole>& wholes();
  // As beyond_doubles, and where the whole numbers decide, the far-ranging doubles take their
  // discriminant, which the pair's formulas use.
  int discriminant_sign_beyond_doubles();
  // Whether this equation's discriminant is known positive, which the number types beyond the
  // doubles are told when set up (their bounds may not tell what it implies).
  bool positive_discriminant();
  // Beyond seven digits a point lies next to its root, nearly always far from the separators
  // that the doubles prove to lie between the roots; there the sign of P tells the side alone.
  // Apart, so that the seven digits' comparisons stay short enough to be inlined.
  int compare_root_beyond_seven_digits(int index, const Halfway& x);

  std::array<SignificantDigits, 4> digits_;
  long lowest_ = 0;
  long shift_ = 0;
  Equation<Bounded> doubles_;
  Equation<Far> far_;
  bool far_set_ = false;
  Equation<Whole> wholes_;
  bool wholes_set_ = false;
  bool three_real_roots_ = false;  // a positive discriminant decided beyond the doubles
  std::vector<Whole> polynomial_;
};

}  // namespace cubic::exact
