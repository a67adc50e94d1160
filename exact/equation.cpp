// The equation's formulas, each written once over its number type.
//
// Every comparison is the sign of a polynomial at a rational point x = num / den, taken as the
// sign of c[n] num^n + c[n-1] num^(n-1) den + ... + c[0] den^n (den > 0): exact in the whole
// numbers, and in the doubles decided only where the error bound allows, so the signs that the
// doubles decide are those that the whole numbers would give.
#include "exact/equation.hpp"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "exact/polynomial.hpp"

namespace cubic::exact {

using detail::set_point;
using detail::sign_at;

namespace {

// More significant digits than a double's first try takes (the bound then grows past use), and
// the largest spread of the coefficients' powers of ten that stays within a double's range.
constexpr std::size_t MOST_DOUBLE_DIGITS = 19;
constexpr long MOST_DOUBLE_SHIFT = 300;

// A coefficient's digits times 10^shift.
bool to_number(const SignificantDigits& digits, long shift, Bounded& number, std::string&) {
  if (digits.count > MOST_DOUBLE_DIGITS || shift > MOST_DOUBLE_SHIFT) {
    return false;
  }
  const auto value = static_cast<double>(digits.leading);
  // Converted exactly up to 2^53, else rounded once.
  number = {value, digits.leading <= (std::uint64_t{1} << 53) ? 0 : value * detail::HALF_ULP};
  scale_by_power_of_ten(number, shift);
  number = digits.negative ? -number : number;
  return true;
}

// Any number of digits at any power: the first 19 digits, truncated (by less than 10^-18 of them)
// then rounded once (by 2^-53), within 2^-52 of the mantissa in [0.5, 1), exact when they are all
// and fit 53 bits.
bool to_number(const SignificantDigits& digits, long shift, Far& number, std::string&) {
  const bool exact =
      digits.count <= MOST_DOUBLE_DIGITS && digits.leading <= (std::uint64_t{1} << 53);
  number = Far{0};
  number.value = static_cast<double>(digits.leading);
  normalised(number);
  number.error = exact ? 0 : 0x1p-52;
  const long dropped =
      digits.count > MOST_DOUBLE_DIGITS ? static_cast<long>(digits.count - MOST_DOUBLE_DIGITS) : 0;
  scale_by_power_of_ten(number, shift + dropped);
  number = digits.negative ? -number : number;
  return true;
}

bool to_number(const SignificantDigits& digits, long shift, Whole& number, std::string& text) {
  text.assign(digits.whole);
  text.append(digits.fraction);
  number.set_str(text, 10);
  scale_by_power_of_ten(number, shift);
  if (digits.negative) {
    number = -number;
  }
  return true;
}

}  // namespace

template <typename Number>
bool Equation<Number>::set(const std::array<SignificantDigits, 4>& coefficients, long lowest) {
  discriminant_set_ = repeated_set_ = sturm_set_ = pair_set_ = false;
  positive_discriminant_ = false;
  usable_ = false;
  Number* const out[4] = {&a_, &b_, &c_, &d_};
  for (std::size_t i = 0; i < 4; ++i) {
    if (coefficients[i].count == 0) {
      *out[i] = Number{0};
    } else if (!to_number(coefficients[i], coefficients[i].scale - lowest, *out[i], text_)) {
      return false;
    }
  }
  sign_a_ = sign(a_);  // a != 0, and a whole number is never rounded to zero
  usable_ = true;
  return true;
}

template <>
std::array<long double, 4> Equation<Bounded>::values() const {
  return {a_.value, b_.value, c_.value, d_.value};
}

template <typename Number>
int Equation<Number>::discriminant_sign() {
  if (!usable_) {
    return UNDECIDED;
  }
  if (discriminant_set_) {
    return sign(discriminant_);
  }
  discriminant_set_ = true;
  if constexpr (std::is_same_v<Number, Bounded>) {
    // Where the one bound tells the sign; the bound an operation keeps more exact zeros.
    if (discriminant_at_once(a_, b_, c_, d_, discriminant_)) {
      return sign(discriminant_);
    }
  }
  const Number b2 = b_ * b_;
  const Number c2 = c_ * c_;
  const Number ad = a_ * d_;
  discriminant_ = 18 * (a_ * b_) * (c_ * d_) - 4 * (b2 * b_) * d_ + b2 * c2 - 4 * a_ * (c2 * c_) -
                  27 * (ad * ad);
  return sign(discriminant_);
}

template <>
bool Equation<Bounded>::discriminant_ratio(long double& ratio) const {
  if (!usable_ || !(discriminant_.error <= std::fabs(discriminant_.value) * 0x1p-30)) {
    return false;
  }
  const long double a2 = static_cast<long double>(a_.value) * a_.value;
  ratio = -static_cast<long double>(discriminant_.value) / (4 * a2 * a2);
  return true;
}

template <>
bool Equation<Far>::discriminant_ratio(long double& ratio) const {
  if (!usable_ || !(discriminant_.error <= std::fabs(discriminant_.value) * 0x1p-30)) {
    return false;
  }
  const long double a = a_.value;
  ratio = std::ldexp(-static_cast<long double>(discriminant_.value) / (4 * a * a * a * a),
                     static_cast<int>(discriminant_.exponent - 4 * a_.exponent));
  return true;
}

template <>
bool Equation<Whole>::discriminant_ratio(long double& ratio) const {
  // Mantissas and binary exponents apart, as the numbers may lie beyond any floating type.
  long delta_exponent = 0;
  long a_exponent = 0;
  const long double delta = mpz_get_d_2exp(&delta_exponent, discriminant_.get_mpz_t());
  const long double a = mpz_get_d_2exp(&a_exponent, a_.get_mpz_t());
  ratio =
      std::ldexp(-delta / (4 * a * a * a * a), static_cast<int>(delta_exponent - 4 * a_exponent));
  return true;
}

// ---- One real root and a complex pair -----------------------------------------------------------

template <typename Number>
auto Equation<Number>::pair() -> const Pair& {
  if (pair_set_) {
    return pair_;
  }
  pair_set_ = true;
  Pair& q = pair_;
  const Number a2 = a_ * a_;
  const Number b2 = b_ * b_;
  q.nine_a2 = 9 * a2;
  q.r3 = 8 * a2;
  q.r2 = 8 * (a_ * b_);
  q.r1 = 2 * (b2 + a_ * c_);
  q.r0 = b_ * c_ - a_ * d_;
  q.k = 9 * (a_ * c_) - 3 * b2;
  q.g = 2 * (b2 * b_) - 9 * (a_ * b_ * c_) + 27 * (a2 * d_);
  q.sign_g = sign(q.g);
  discriminant_sign();
  q.w0 = 729 * (a2 * discriminant_);
  q.w1 = 36 * (q.k * q.k);
  q.w2 = -96 * q.k;
  q.w3 = Number{64};
  q.minus_k = -q.k;
  q.one = Number{1};
  return q;
}

// The one real root: P changes its sign there from -sign(A) to sign(A).
template <typename Number>
int Equation<Number>::compare_real_root(const Halfway& x) {
  if (!usable_) {
    return UNDECIDED;
  }
  Kept& k = kept_;
  set_point(k.at, x);
  const int s = sign_at(std::array<const Number*, 4>{&d_, &c_, &b_, &a_}, k.at, k.horner);
  return s == UNDECIDED ? UNDECIDED : -s * sign_a_;
}

// x = -B/A - 2t maps the pair's real part t onto the real root (the three roots add up to -B/A),
// so t is the one real root of -A P(-B/A - 2t) = 8A^2 t^3 + 8AB t^2 + 2(B^2 + AC) t + BC - AD,
// whose leading coefficient is positive.
template <typename Number>
int Equation<Number>::compare_real_part(const Halfway& x) {
  if (!usable_) {
    return UNDECIDED;
  }
  if constexpr (!std::is_same_v<Number, Bounded>) {
    // At zero, the first point of every search, the sign of BC - AD alone: where it is zero (a
    // pair on the imaginary axis) the whole numbers need not make the pair's other terms, the
    // discriminant's among them.
    if (x.is_zero()) {
      kept_.difference = b_ * c_;
      subtract_product(kept_.difference, a_, d_);
      const int s = sign(kept_.difference);
      return s == UNDECIDED ? UNDECIDED : -s;
    }
  }
  const Pair& q = pair();
  Kept& k = kept_;
  set_point(k.at, x);
  const int s = sign_at(std::array<const Number*, 4>{&q.r0, &q.r1, &q.r2, &q.r3}, k.at, k.horner);
  return s == UNDECIDED ? UNDECIDED : -s;
}

// In the shifted form y^3 + p y + q = 0 (x = y - B/3A) the roots are rho and -rho/2 +- i s with
// s^2 = p + 3 rho^2 / 4 and rho (rho^2 / 4 + s^2) = q; eliminating rho, w = s^2 solves
// 4 (w - p)(4w - p)^2 = 27 q^2, which with W = 9A^2 w, 9A^2 p = K and 27 A^3 q = G reads
// 4 (W - K)(4W - K)^2 - 27 G^2 = 0. For w >= 0 its left side is negative below the root and
// increasing above it, except that for q = 0 (G = 0) it also vanishes at w = p/4; then s^2 = p,
// that is W = K, is used instead. Expanded, the left side is 64 W^3 - 96 K W^2 + 36 K^2 W + 729
// A^2 times the discriminant (-4K^3 - 27G^2 = 729 A^2 discriminant): with the discriminant taken
// whole, the doubles keep their digits where K^3 and G^2 nearly cancel, as they do for a pair
// small beside the real root.
template <typename Number>
int Equation<Number>::compare_imaginary_part(const Halfway& x) {
  if (x.is_zero() || x.negative) {
    return 1;  // s > 0
  }
  if (!usable_) {
    return UNDECIDED;
  }
  const Pair& q = pair();
  if (q.sign_g == UNDECIDED) {
    return UNDECIDED;
  }
  // At W = 9A^2 x^2, as w / den^2 with w = 9A^2 num^2.
  Kept& k = kept_;
  set_point(k.at, x);
  k.w.num = q.nine_a2 * (k.at.num * k.at.num);
  k.w.den = k.at.den * k.at.den;
  const int s =
      q.sign_g == 0
          ? sign_at(std::array<const Number*, 2>{&q.minus_k, &q.one}, k.w, k.horner)
          : sign_at(std::array<const Number*, 4>{&q.w0, &q.w1, &q.w2, &q.w3}, k.w, k.horner);
  return s == UNDECIDED ? UNDECIDED : -s;
}

template <>
void Equation<Whole>::polynomial_of(Value value, std::vector<Whole>& c) {
  switch (value) {
    case Value::Root:
      c = {d_, c_, b_, a_};
      return;
    case Value::RealPart: {
      const Pair& q = pair();
      c = {q.r0, q.r1, q.r2, q.r3};
      return;
    }
    case Value::ImaginaryPart: {
      // W = 9A^2 s^2 in the polynomial in W: one in s of twice its degree.
      const Pair& q = pair();
      if (q.sign_g == 0) {
        c = {q.minus_k, 0, q.nine_a2};
        return;
      }
      const Whole w2 = q.nine_a2 * q.nine_a2;
      c = {q.w0, 0, q.w1 * q.nine_a2, 0, q.w2 * w2, 0, q.w3 * w2 * q.nine_a2};
      return;
    }
    case Value::TripleRoot:
    case Value::DoubleRoot:
    case Value::SeparateRoot:
      break;
  }
  const Repeated& r = repeated();
  const Fraction<Whole>& f = value == Value::TripleRoot   ? r.triple_root
                             : value == Value::DoubleRoot ? r.double_root
                                                          : r.separate_root;
  c = {-f.numerator, f.denominator};
}

template class Equation<Bounded>;
template class Equation<Far>;
template class Equation<Whole>;

}  // namespace cubic::exact
