// The equation's exact comparisons first tried in double precision with error bounds: they decide
// nearly every comparison in a few dozen operations, and say UNDECIDED for the rest, which the
// whole-number arithmetic (IntegerCubic) then decides.
#pragma once

#include <array>

#include "exact/bounded.hpp"
#include "exact/seven_digits.hpp"
#include "numbers/number_parse.hpp"

namespace cubic::exact {

// The same scaled equation A x^3 + B x^2 + C x + D as IntegerCubic's, each coefficient a double
// with its error bound, and the same quantities derived from it.
class FastCubic {
 public:
  // False when the coefficients are beyond what doubles can hold with a useful bound (more than
  // 19 significant digits, or powers of ten far apart); then every answer is UNDECIDED.
  bool set(const std::array<DecimalNumber, 4>& coefficients);

  bool usable() const { return usable_; }
  // The scaled coefficients as doubles, when usable.
  std::array<long double, 4> approximations() const {
    return {a_.value, b_.value, c_.value, d_.value};
  }

  int discriminant_sign();
  // -discriminant / 4A^4 (the square of the pair's imaginary part times |r - t - is|^4), when the
  // bound shows the double close to it.
  bool discriminant_ratio(long double& ratio) const;

  // A zero discriminant: the roots as fractions of 128-bit whole numbers, when the coefficients
  // are whole numbers held exactly and the fractions fit. Whether they do, and whether the root
  // is triple.
  bool set_repeated_roots(bool& triple);
  int compare_triple_root(const Halfway& x) const { return compare_fraction(triple_, x); }
  int compare_double_root(const Halfway& x) const { return compare_fraction(double_, x); }
  int compare_separate_root(const Halfway& x) const { return compare_fraction(separate_, x); }

  void set_three_roots();
  int compare_root(int index, const Halfway& x) const;

  void set_complex_pair();
  int compare_real_root(const Halfway& x) const;
  int compare_real_part(const Halfway& x) const;
  int compare_imaginary_part(const Halfway& x) const;

 private:
#ifdef __SIZEOF_INT128__
  __extension__ using Whole = __int128;
#else
  using Whole = long long;  // no 128-bit numbers: fractions never fit, GMP decides
#endif
  struct Fraction {
    Whole numerator = 0;
    Whole denominator = 1;  // positive
    bool fits = false;
  };
  int compare_fraction(const Fraction& value, const Halfway& x) const;

  Fraction triple_, double_, separate_;
  Bounded discriminant_;
  bool usable_ = false;
  Bounded a_, b_, c_, d_;
  int sign_a_ = 0;
  // Two doubles between the three real roots, near the critical points, when the signs of P there
  // prove it: then a point is placed among the roots by comparing it with them and, in the
  // interval of the root it is compared with, by the sign of P alone.
  bool separated_ = false;
  double separators_[2] = {0, 0};
  // As in IntegerCubic.
  bool sturm_usable_ = false;
  Bounded d1_2_, d1_1_, e_, f_;
  int sign_e_ = 0;
  int changes_below_ = 0;
  int sign_last_ = 0;
  bool pair_usable_ = false;
  bool g_is_zero_ = false;
  Bounded r3_, r2_, r1_, r0_, k_, g_, nine_a2_;
};

}  // namespace cubic::exact
