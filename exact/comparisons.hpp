// The exact comparisons of the roots with points, each tried first with doubles and their error
// bounds and, where those cannot tell, in whole numbers, which are made only then.
#pragma once

#include <array>

#include "exact/fast_cubic.hpp"
#include "exact/integer_cubic.hpp"
#include "exact/seven_digits.hpp"
#include "numbers/number_parse.hpp"

namespace cubic::exact {

// Its numbers are kept for the run so that their storage is reused.
class Comparisons {
 public:
  void set(const std::array<DecimalNumber, 4>& coefficients);

  int discriminant_sign();

  // The coefficients (scaled alike, which leaves the roots as they are) where the searches start.
  std::array<long double, 4> approximations(const std::array<DecimalNumber, 4>& coefficients) const;

  // A zero discriminant: whether the root is triple.
  bool set_repeated_roots();
  int compare_triple_root(const Halfway& x);
  int compare_double_root(const Halfway& x);
  int compare_separate_root(const Halfway& x);

  void set_three_roots();
  int compare_root(int index, const Halfway& x);

  // The imaginary part s of the pair from the discriminant, -4A^4 s^2 |r - t - is|^4, given the
  // real root r, the real part t and a first guess: better than the guess when s is small beside
  // |r - t|, where the guess, a difference of near squares, is mostly rounding.
  double imaginary_part(double root, double real_part, double guess);

  void set_complex_pair();
  int compare_real_root(const Halfway& x);
  int compare_real_part(const Halfway& x);
  int compare_imaginary_part(const Halfway& x);

 private:
  IntegerCubic& integers();
  IntegerCubic& repeated();
  IntegerCubic& pair();

  const std::array<DecimalNumber, 4>* coefficients_ = nullptr;
  FastCubic fast_;
  IntegerCubic integers_;
  bool integers_set_ = false;
  bool three_roots_set_ = false;
  bool pair_set_ = false;
  bool repeated_set_ = false;
  bool fast_fractions_ = false;
};

}  // namespace cubic::exact
