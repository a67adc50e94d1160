// The comparisons' routing: the double first try, then the whole numbers.
#include "exact/comparisons.hpp"

#include <cmath>

#include "exact/approximate.hpp"
#include "exact/bounded.hpp"

namespace cubic::exact {

void Comparisons::set(const std::array<DecimalNumber, 4>& coefficients) {
  coefficients_ = &coefficients;
  fast_.set(coefficients);
  integers_set_ = false;
  three_roots_set_ = false;
  pair_set_ = false;
  repeated_set_ = false;
  fast_fractions_ = false;
}

int Comparisons::discriminant_sign() {
  const int s = fast_.discriminant_sign();
  return s != UNDECIDED ? s : integers().discriminant_sign();
}

IntegerCubic& Comparisons::integers() {
  if (!integers_set_) {
    integers_.set(*coefficients_);
    integers_set_ = true;
  }
  return integers_;
}

std::array<long double, 4> Comparisons::approximations(
    const std::array<DecimalNumber, 4>& coefficients) const {
  if (fast_.usable()) {
    return fast_.approximations();
  }
  return {approximate(coefficients[0]), approximate(coefficients[1]), approximate(coefficients[2]),
          approximate(coefficients[3])};
}

bool Comparisons::set_repeated_roots() {
  bool triple = false;
  fast_fractions_ = fast_.set_repeated_roots(triple);
  if (!fast_fractions_) {
    triple = integers().set_repeated_roots();
    repeated_set_ = true;
  }
  return triple;
}

int Comparisons::compare_triple_root(const Halfway& x) {
  const int s = fast_fractions_ ? fast_.compare_triple_root(x) : UNDECIDED;
  return s != UNDECIDED ? s : repeated().compare_triple_root(x);
}

int Comparisons::compare_double_root(const Halfway& x) {
  const int s = fast_fractions_ ? fast_.compare_double_root(x) : UNDECIDED;
  return s != UNDECIDED ? s : repeated().compare_double_root(x);
}

int Comparisons::compare_separate_root(const Halfway& x) {
  const int s = fast_fractions_ ? fast_.compare_separate_root(x) : UNDECIDED;
  return s != UNDECIDED ? s : repeated().compare_separate_root(x);
}

void Comparisons::set_three_roots() {
  fast_.set_three_roots();
}

int Comparisons::compare_root(int index, const Halfway& x) {
  const int s = fast_.compare_root(index, x);
  if (s != UNDECIDED) {
    return s;
  }
  if (!three_roots_set_) {
    integers().set_three_roots();
    three_roots_set_ = true;
  }
  return integers_.compare_root(index, x);
}

double Comparisons::imaginary_part(double root, double real_part, double guess) {
  long double ratio = 0;
  if (!fast_.discriminant_ratio(ratio)) {
    integers().discriminant_sign();
    ratio = integers_.discriminant_ratio();
  }
  const long double distance = static_cast<long double>(root) - real_part;
  long double square = static_cast<long double>(guess) * guess;
  for (int step = 0; step < 3; ++step) {
    const long double m = distance * distance + square;
    square = ratio / (m * m);
  }
  return square > 0 && std::isfinite(square) ? static_cast<double>(std::sqrt(square)) : guess;
}

void Comparisons::set_complex_pair() {
  fast_.set_complex_pair();
}

int Comparisons::compare_real_root(const Halfway& x) {
  const int s = fast_.compare_real_root(x);
  return s != UNDECIDED ? s : integers().compare_real_root(x);
}

int Comparisons::compare_real_part(const Halfway& x) {
  const int s = fast_.compare_real_part(x);
  return s != UNDECIDED ? s : pair().compare_real_part(x);
}

int Comparisons::compare_imaginary_part(const Halfway& x) {
  const int s = fast_.compare_imaginary_part(x);
  return s != UNDECIDED ? s : pair().compare_imaginary_part(x);
}

IntegerCubic& Comparisons::repeated() {
  if (!repeated_set_) {
    integers().set_repeated_roots();
    repeated_set_ = true;
  }
  return integers_;
}

IntegerCubic& Comparisons::pair() {
  if (!pair_set_) {
    integers().set_complex_pair();
    pair_set_ = true;
  }
  return integers_;
}

}  // namespace cubic::exact
