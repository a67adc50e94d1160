// A zero discriminant: the repeated root and the other are fractions of the coefficients, each
// compared with a point by one product each side.
#include <cstddef>
#include <type_traits>

#include "exact/equation.hpp"
#include "exact/polynomial.hpp"

namespace cubic::exact {

using detail::set_point;

namespace {

template <typename Number>
void normalise(Fraction<Number>& f) {
  if (sign(f.denominator) < 0) {
    f.numerator = -f.numerator;
    f.denominator = -f.denominator;
  }
}

// sign(p / q - num / den) = sign(p den - num q).
template <typename Number>
int compare_fraction(const Fraction<Number>& value, const Halfway& x, Point<Number>& at,
                     Number& difference) {
  set_point(at, x);
  difference = value.numerator * at.den;
  subtract_product(difference, at.num, value.denominator);
  return sign(difference);
}
}  // namespace

// ---- A zero discriminant ------------------------------------------------------------------------

// With E = B^2 - 3AC: a triple root -B / 3A when E = 0; otherwise the double root
// (9AD - BC) / 2E and the other (4ABC - 9A^2 D - B^3) / AE (from the double root being the root
// of the remainder of P by P', and the sum of the roots being -B / A).
template <typename Number>
auto Equation<Number>::repeated() -> const Repeated& {
  if (repeated_set_) {
    return repeated_;
  }
  repeated_set_ = true;
  Repeated& r = repeated_;
  const auto& a = exactly(a_);
  const auto& b = exactly(b_);
  const auto& c = exactly(c_);
  const auto& d = exactly(d_);
  const Exact e = b * b - 3 * (a * c);
  const int sign_e = sign(e);
  r.triple = sign_e == UNDECIDED ? UNDECIDED : sign_e == 0 ? 1 : 0;
  if (r.triple == 1) {
    r.triple_root = {-b, 3 * a};
    normalise(r.triple_root);
  } else if (r.triple == 0) {
    r.double_root = {9 * (a * d) - b * c, 2 * e};
    r.separate_root = {4 * (a * (b * c)) - 9 * (a * (a * d)) - b * b * b, a * e};
    if constexpr (std::is_same_v<Number, Far>) {
      // The same root from the product of the roots, -D/A = double^2 separate, as -4DE^2 /
      // A(9AD - BC)^2: the sum's terms cancel by as many digits as the separate root lies below
      // the double one (hundreds or thousands at far magnitudes), the product's not at all.
      const Exact& n = r.double_root.numerator;
      const int sign_n = sign(n);
      if (sign_n == 1 || sign_n == -1) {
        r.separate_root = {-(d * (4 * (e * e))), a * (n * n)};
      }
    }
    normalise(r.double_root);
    normalise(r.separate_root);
  }
  return r;
}

template <typename Number>
int Equation<Number>::triple() {
  return usable_ ? repeated().triple : UNDECIDED;
}

template <typename Number>
int Equation<Number>::compare_triple_root(const Halfway& x) {
  return usable_ && repeated().triple == 1
             ? compare_fraction(repeated_.triple_root, x, kept_.exact_at, kept_.difference)
             : UNDECIDED;
}

template <typename Number>
int Equation<Number>::compare_double_root(const Halfway& x) {
  return usable_ && repeated().triple == 0
             ? compare_fraction(repeated_.double_root, x, kept_.exact_at, kept_.difference)
             : UNDECIDED;
}

template <typename Number>
int Equation<Number>::compare_separate_root(const Halfway& x) {
  return usable_ && repeated().triple == 0
             ? compare_fraction(repeated_.separate_root, x, kept_.exact_at, kept_.difference)
             : UNDECIDED;
}

namespace {

bool quotient(const Fraction<Checked>& f, double& value) {
  long double numerator = 0;
  long double denominator = 0;
  if (!to_long_double(f.numerator, numerator) || !to_long_double(f.denominator, denominator)) {
    return false;
  }
  value = static_cast<double>(numerator / denominator);
  return true;
}

bool quotient(const Fraction<Whole>& f, double& value) {
  long numerator_exponent = 0;
  long denominator_exponent = 0;
  const long double numerator = mantissa(f.numerator, numerator_exponent);
  const long double denominator = mantissa(f.denominator, denominator_exponent);
  value = static_cast<double>(std::ldexp(
      numerator / denominator, static_cast<int>(numerator_exponent - denominator_exponent)));
  return true;
}

// A double, or an infinity or zero beyond its range, from which the search still starts.
bool quotient(const Fraction<Far>& f, double& value) {
  value = static_cast<double>(
      std::ldexp(static_cast<long double>(f.numerator.value) / f.denominator.value,
                 static_cast<int>(f.numerator.exponent - f.denominator.exponent)));
  return true;
}

}  // namespace

template <typename Number>
bool Equation<Number>::repeated_root_guesses(std::array<double, 2>& guesses) {
  const int kind = triple();
  if (kind == 1) {
    return quotient(repeated_.triple_root, guesses[0]) &&
           quotient(repeated_.triple_root, guesses[1]);
  }
  return kind == 0 && quotient(repeated_.double_root, guesses[0]) &&
         quotient(repeated_.separate_root, guesses[1]);
}
template auto Equation<Bounded>::repeated() -> const Repeated&;
template auto Equation<Far>::repeated() -> const Repeated&;
template auto Equation<Whole>::repeated() -> const Repeated&;
template int Equation<Bounded>::triple();
template int Equation<Far>::triple();
template int Equation<Whole>::triple();
template int Equation<Bounded>::compare_triple_root(const Halfway& x);
template int Equation<Far>::compare_triple_root(const Halfway& x);
template int Equation<Whole>::compare_triple_root(const Halfway& x);
template int Equation<Bounded>::compare_double_root(const Halfway& x);
template int Equation<Far>::compare_double_root(const Halfway& x);
template int Equation<Whole>::compare_double_root(const Halfway& x);
template int Equation<Bounded>::compare_separate_root(const Halfway& x);
template int Equation<Far>::compare_separate_root(const Halfway& x);
template int Equation<Whole>::compare_separate_root(const Halfway& x);
template bool Equation<Bounded>::repeated_root_guesses(std::array<double, 2>& guesses);
template bool Equation<Far>::repeated_root_guesses(std::array<double, 2>& guesses);
template bool Equation<Whole>::repeated_root_guesses(std::array<double, 2>& guesses);

}  // namespace cubic::exact
