// The equation in exact whole-number arithmetic (GMP), and the exact comparisons of its roots
// with the points halfway between seven-digit values.
#pragma once

#include <gmp.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "exact/seven_digits.hpp"
#include "numbers/number_parse.hpp"

namespace cubic::exact {

// A GMP whole number that owns its storage.
class Integer {
 public:
  Integer() { mpz_init(value_); }
  Integer(const Integer&) = delete;
  Integer& operator=(const Integer&) = delete;
  ~Integer() { mpz_clear(value_); }
  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }
  operator mpz_ptr() { return value_; }
  operator mpz_srcptr() const { return value_; }

 private:
  mpz_t value_;
};

// A fraction numerator / denominator with a positive denominator.
struct Fraction {
  Integer numerator;
  Integer denominator;
};

// A x^3 + B x^2 + C x + D: the typed coefficients times the one power of ten that makes all four
// whole, so that it has the roots of the typed equation. Its numbers keep their storage from one
// equation to the next.
class IntegerCubic {
 public:
  void set(const std::array<DecimalNumber, 4>& coefficients);

  // The sign of the discriminant 18ABCD - 4B^3 D + B^2 C^2 - 4AC^3 - 27A^2 D^2 (of the scaled
  // equation: a positive multiple of the typed equation's).
  int discriminant_sign();
  // After discriminant_sign: -discriminant / 4A^4, rounded.
  long double discriminant_ratio() const;

  // ---- A zero discriminant: the repeated root and the other are fractions of the coefficients.
  // Whether the root is triple (B^2 = 3AC); sets the roots.
  bool set_repeated_roots();
  int compare_triple_root(const Halfway& x) { return compare_fraction(triple_, x); }
  int compare_double_root(const Halfway& x) { return compare_fraction(double_, x); }
  int compare_separate_root(const Halfway& x) { return compare_fraction(separate_, x); }

  // ---- A positive discriminant: three simple real roots, told apart by counting with the Sturm
  // sequence how many lie below a point.
  void set_three_roots();
  // The sign of root `index` (0 the smallest) minus x.
  int compare_root(int index, const Halfway& x);

  // ---- A negative discriminant: one real root r and the pair t +- i s.
  void set_complex_pair();
  int compare_real_root(const Halfway& x);
  int compare_real_part(const Halfway& x);
  int compare_imaginary_part(const Halfway& x);

 private:
  // x as num / den with den > 0.
  void set_point(const Halfway& x);
  mpz_srcptr power_of_ten(unsigned long exponent);
  // The sign of c[n] x^n + ... + c[0] at the point set by set_point, c[0] first.
  int sign_at_point(const mpz_srcptr* c, int degree);
  int compare_fraction(const Fraction& value, const Halfway& x);
  // Sign changes of the Sturm sequence at the point set by set_point, zeros skipped.
  int sturm_changes();
  void set_coefficient(const DecimalNumber& number, long lowest_scale, Integer& coefficient);

  Integer a_, b_, c_, d_, discriminant_;
  int sign_a_ = 0;
  Fraction triple_, double_, separate_;
  // Sturm: P, P' = 3A x^2 + 2B x + C, sign(A) ((2B^2 - 6AC) x + BC - 9AD) and, when that is not
  // constant, the constant -(3A f^2 - 2B e f + C e^2) of its coefficients e x + f.
  Integer d1_2_, d1_1_;  // 3A, 2B
  Integer e_, f_, last_;
  int changes_below_ = 0;  // sign changes far below every root
  // The pair: its real part is the one real root of 8A^2 t^3 + 8AB t^2 + 2(B^2 + AC) t + BC - AD;
  // with W = 9 A^2 s^2, its imaginary part s solves 4 (W - K)(4W - K)^2 = 27 G^2, with
  // K = 9AC - 3B^2 and G = 2B^3 - 9ABC + 27A^2 D, where W increases through the one root.
  Integer r3_, r2_, r1_, r0_, k_, g_, nine_a2_;
  // Scratch.
  Integer num_, den_, acc_, power_, t_, u_, v_, w_;
  std::string digits_;
  std::vector<std::unique_ptr<Integer>> powers_of_ten_;
};

}  // namespace cubic::exact
