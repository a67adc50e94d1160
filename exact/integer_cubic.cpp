// The equation in exact whole-number arithmetic.
//
// Every comparison below is exact: a root of the cubic is compared with a rational point x =
// num / den by the sign of a polynomial at x, taken as the sign of the whole number
// c[n] num^n + c[n-1] num^(n-1) den + ... + c[0] den^n (den > 0), so no step rounds.
#include "exact/integer_cubic.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace cubic::exact {

namespace {

// mpz_sgn is a macro that needs a plain pointer.
int sign_of(mpz_srcptr z) {
  return mpz_sgn(z);
}

}  // namespace

void IntegerCubic::set_coefficient(const DecimalNumber& number, long lowest_scale,
                                   Integer& coefficient) {
  digits_.assign(number.whole);
  digits_.append(number.fraction);
  const std::size_t first = digits_.find_first_not_of('0');
  if (first == std::string::npos) {
    mpz_set_ui(coefficient, 0);
    return;
  }
  const std::size_t last = digits_.find_last_not_of('0');
  const long scale = number.exponent - static_cast<long>(number.fraction.size()) +
                     static_cast<long>(digits_.size() - 1 - last);
  digits_.resize(last + 1);
  mpz_set_str(coefficient, digits_.c_str() + first, 10);
  mpz_mul(coefficient, coefficient, power_of_ten(static_cast<unsigned long>(scale - lowest_scale)));
  if (number.negative) {
    mpz_neg(coefficient, coefficient);
  }
}

void IntegerCubic::set(const std::array<DecimalNumber, 4>& coefficients) {
  // The power of ten of the lowest non-zero digit of all four: every coefficient times its inverse
  // is whole, and the smallest such factor keeps the numbers short.
  long lowest = 0;
  bool any = false;
  for (const DecimalNumber& number : coefficients) {
    const std::string_view whole = number.whole;
    const std::string_view fraction = number.fraction;
    long scale = number.exponent;
    std::size_t last = fraction.find_last_not_of('0');
    if (last != std::string_view::npos) {
      scale -= static_cast<long>(last + 1);
    } else {
      last = whole.find_last_not_of('0');
      if (last == std::string_view::npos) {
        continue;  // zero
      }
      scale += static_cast<long>(whole.size() - 1 - last);
    }
    lowest = any ? std::min(lowest, scale) : scale;
    any = true;
  }
  set_coefficient(coefficients[0], lowest, a_);
  set_coefficient(coefficients[1], lowest, b_);
  set_coefficient(coefficients[2], lowest, c_);
  set_coefficient(coefficients[3], lowest, d_);
  sign_a_ = sign_of(a_);
}

mpz_srcptr IntegerCubic::power_of_ten(unsigned long exponent) {
  // Kept up to a bound that holds the halfway points' powers and most scales; beyond it made anew.
  constexpr unsigned long KEPT = 512;
  if (exponent >= KEPT) {
    mpz_ui_pow_ui(power_, 10, exponent);
    return power_;
  }
  while (powers_of_ten_.size() <= exponent) {
    auto next = std::make_unique<Integer>();
    if (powers_of_ten_.empty()) {
      mpz_set_ui(*next, 1);
    } else {
      mpz_mul_ui(*next, *powers_of_ten_.back(), 10);
    }
    powers_of_ten_.push_back(std::move(next));
  }
  return *powers_of_ten_[exponent];
}

long double IntegerCubic::discriminant_ratio() const {
  // Mantissas and binary exponents apart, as the numbers may lie beyond any floating type.
  long delta_exponent = 0;
  long a_exponent = 0;
  const long double delta = mpz_get_d_2exp(&delta_exponent, discriminant_);
  const long double a = mpz_get_d_2exp(&a_exponent, a_);
  return std::ldexp(-delta / (4 * a * a * a * a),
                    static_cast<int>(delta_exponent - 4 * a_exponent));
}

int IntegerCubic::discriminant_sign() {
  Integer& delta = discriminant_;
  mpz_mul(t_, a_, b_);
  mpz_mul(u_, c_, d_);
  mpz_mul(delta, t_, u_);
  mpz_mul_ui(delta, delta, 18);  // 18ABCD
  mpz_mul(t_, b_, b_);           // B^2
  mpz_mul(u_, t_, b_);
  mpz_mul(u_, u_, d_);
  mpz_submul_ui(delta, u_, 4);  // - 4B^3 D
  mpz_mul(u_, c_, c_);          // C^2
  mpz_addmul(delta, t_, u_);    // + B^2 C^2
  mpz_mul(u_, u_, c_);
  mpz_mul(u_, u_, a_);
  mpz_submul_ui(delta, u_, 4);  // - 4AC^3
  mpz_mul(u_, a_, d_);
  mpz_mul(u_, u_, u_);
  mpz_submul_ui(delta, u_, 27);  // - 27A^2 D^2
  return sign_of(delta);
}

// ---- Points and signs ---------------------------------------------------------------------------

void IntegerCubic::set_point(const Halfway& x) {
  if (x.odd == 0) {
    mpz_set_ui(num_, 0);
    mpz_set_ui(den_, 1);
    return;
  }
  mpz_set_ui(num_, x.odd);
  mpz_set_ui(den_, 2);
  if (x.power >= 0) {
    mpz_mul(num_, num_, power_of_ten(static_cast<unsigned long>(x.power)));
  } else {
    mpz_mul(den_, den_, power_of_ten(static_cast<unsigned long>(-x.power)));
  }
  if (x.negative) {
    mpz_neg(num_, num_);
  }
}

int IntegerCubic::sign_at_point(const mpz_srcptr* c, int degree) {
  mpz_set(acc_, c[degree]);
  mpz_set_ui(power_, 1);
  for (int i = degree - 1; i >= 0; --i) {
    mpz_mul(acc_, acc_, num_);
    mpz_mul(power_, power_, den_);
    mpz_addmul(acc_, c[i], power_);
  }
  return sign_of(acc_);
}

int IntegerCubic::compare_fraction(const Fraction& value, const Halfway& x) {
  set_point(x);
  mpz_mul(t_, value.numerator, den_);
  mpz_submul(t_, num_, value.denominator);
  return sign_of(t_);
}

// ---- A zero discriminant ------------------------------------------------------------------------

namespace {

void normalise(Fraction& f) {
  if (sign_of(f.denominator) < 0) {
    mpz_neg(f.numerator, f.numerator);
    mpz_neg(f.denominator, f.denominator);
  }
}

}  // namespace

// With E = B^2 - 3AC: a triple root -B / 3A when E = 0; otherwise the double root
// (9AD - BC) / 2E and the other (4ABC - 9A^2 D - B^3) / AE (from the double root being the root
// of the remainder of P by P', and the sum of the roots being -B / A).
bool IntegerCubic::set_repeated_roots() {
  mpz_mul(t_, b_, b_);
  mpz_mul(u_, a_, c_);
  mpz_submul_ui(t_, u_, 3);  // E
  if (sign_of(t_) == 0) {
    mpz_neg(triple_.numerator, b_);
    mpz_mul_ui(triple_.denominator, a_, 3);
    normalise(triple_);
    return true;
  }
  mpz_mul(double_.numerator, a_, d_);
  mpz_mul_ui(double_.numerator, double_.numerator, 9);
  mpz_submul(double_.numerator, b_, c_);
  mpz_mul_ui(double_.denominator, t_, 2);
  normalise(double_);

  mpz_mul(v_, b_, c_);
  mpz_mul_ui(v_, v_, 4);
  mpz_mul(separate_.numerator, v_, a_);  // 4ABC
  mpz_mul(v_, a_, a_);
  mpz_mul(v_, v_, d_);
  mpz_submul_ui(separate_.numerator, v_, 9);  // - 9A^2 D
  mpz_mul(v_, b_, b_);
  mpz_submul(separate_.numerator, v_, b_);  // - B^3
  mpz_mul(separate_.denominator, a_, t_);
  normalise(separate_);
  return false;
}

// ---- Three real roots ---------------------------------------------------------------------------

void IntegerCubic::set_three_roots() {
  mpz_mul_ui(d1_2_, a_, 3);
  mpz_mul_ui(d1_1_, b_, 2);
  // e = sign(A) (2B^2 - 6AC), f = sign(A) (BC - 9AD): the remainder of P by P', negated and
  // multiplied by 9|A| > 0, as the Sturm sequence asks.
  mpz_mul(e_, b_, b_);
  mpz_mul_ui(e_, e_, 2);
  mpz_mul(t_, a_, c_);
  mpz_submul_ui(e_, t_, 6);
  mpz_mul(f_, b_, c_);
  mpz_mul(t_, a_, d_);
  mpz_submul_ui(f_, t_, 9);
  if (sign_a_ < 0) {
    mpz_neg(e_, e_);
    mpz_neg(f_, f_);
  }
  // -P'(-f/e) e^2 = -(3A f^2 - 2B e f + C e^2).
  mpz_mul(t_, f_, f_);
  mpz_mul(last_, t_, d1_2_);
  mpz_mul(t_, e_, f_);
  mpz_submul(last_, t_, d1_1_);
  mpz_mul(t_, e_, e_);
  mpz_addmul(last_, t_, c_);
  mpz_neg(last_, last_);
  // Far below the roots the sequence's signs are those of its leading terms at -infinity.
  const int sign_e = sign_of(e_);
  const int signs[4] = {-sign_a_, sign_a_, sign_e != 0 ? -sign_e : sign_of(f_),
                        sign_e != 0 ? sign_of(last_) : 0};
  changes_below_ = 0;
  int previous = 0;
  for (const int s : signs) {
    if (s != 0) {
      changes_below_ += previous != 0 && s != previous ? 1 : 0;
      previous = s;
    }
  }
}

int IntegerCubic::sturm_changes() {
  const mpz_srcptr p[4] = {d_, c_, b_, a_};
  const mpz_srcptr p1[3] = {c_, d1_1_, d1_2_};
  const mpz_srcptr p2[2] = {f_, e_};
  const int signs[4] = {sign_at_point(p, 3), sign_at_point(p1, 2), sign_at_point(p2, 1),
                        sign_of(e_) != 0 ? sign_of(last_) : 0};
  int changes = 0;
  int previous = 0;
  for (const int s : signs) {
    if (s != 0) {
      changes += previous != 0 && s != previous ? 1 : 0;
      previous = s;
    }
  }
  return changes;
}

// The roots in (-infinity, x] number changes_below_ - changes(x) (Sturm's theorem, for P with
// simple roots); x itself is one when P(x) = 0.
int IntegerCubic::compare_root(int index, const Halfway& x) {
  set_point(x);
  const mpz_srcptr p[4] = {d_, c_, b_, a_};
  const bool on_root = sign_at_point(p, 3) == 0;
  return detail::root_beside(index, changes_below_ - sturm_changes(), on_root);
}

// ---- One real root and a complex pair -----------------------------------------------------------

void IntegerCubic::set_complex_pair() {
  mpz_mul(r3_, a_, a_);
  mpz_mul_ui(nine_a2_, r3_, 9);
  mpz_mul_ui(r3_, r3_, 8);
  mpz_mul(r2_, a_, b_);
  mpz_mul_ui(r2_, r2_, 8);
  mpz_mul(r1_, b_, b_);
  mpz_addmul(r1_, a_, c_);
  mpz_mul_ui(r1_, r1_, 2);
  mpz_mul(r0_, b_, c_);
  mpz_submul(r0_, a_, d_);
  mpz_mul(k_, a_, c_);
  mpz_mul_ui(k_, k_, 9);
  mpz_mul(t_, b_, b_);
  mpz_submul_ui(k_, t_, 3);
  mpz_mul(g_, t_, b_);
  mpz_mul_ui(g_, g_, 2);
  mpz_mul(t_, a_, b_);
  mpz_mul(t_, t_, c_);
  mpz_submul_ui(g_, t_, 9);
  mpz_mul(t_, a_, a_);
  mpz_mul(t_, t_, d_);
  mpz_addmul_ui(g_, t_, 27);
}

// The one real root: P changes its sign there from -sign(A) to sign(A).
int IntegerCubic::compare_real_root(const Halfway& x) {
  set_point(x);
  const mpz_srcptr p[4] = {d_, c_, b_, a_};
  return -sign_at_point(p, 3) * sign_a_;
}

// x = -B/A - 2t maps the pair's real part t onto the real root (the three roots add up to -B/A),
// so t is the one real root of -A P(-B/A - 2t) = 8A^2 t^3 + 8AB t^2 + 2(B^2 + AC) t + BC - AD,
// whose leading coefficient is positive.
int IntegerCubic::compare_real_part(const Halfway& x) {
  set_point(x);
  const mpz_srcptr r[4] = {r0_, r1_, r2_, r3_};
  return -sign_at_point(r, 3);
}

// In the shifted form y^3 + p y + q = 0 (x = y - B/3A) the roots are rho and -rho/2 +- i s with
// s^2 = p + 3 rho^2 / 4 and rho (rho^2 / 4 + s^2) = q; eliminating rho, w = s^2 solves
// 4 (w - p)(4w - p)^2 = 27 q^2, which with W = 9A^2 w, 9A^2 p = K and 27 A^3 q = G reads
// 4 (W - K)(4W - K)^2 = 27 G^2. For w >= 0 its left side minus the right is negative below the
// root and increasing above it, except that for q = 0 (G = 0) it also vanishes at w = p/4; then
// s^2 = p, that is W = K, is used instead.
int IntegerCubic::compare_imaginary_part(const Halfway& x) {
  if (x.odd == 0 || x.negative) {
    return 1;  // s > 0
  }
  set_point(x);
  mpz_mul(w_, num_, num_);
  mpz_mul(w_, w_, nine_a2_);  // W den^2
  mpz_mul(v_, den_, den_);    // den^2
  mpz_set(u_, w_);
  mpz_submul(u_, k_, v_);  // (W - K) den^2
  if (sign_of(g_) == 0) {
    return -sign_of(u_);
  }
  mpz_mul_ui(t_, w_, 4);
  mpz_submul(t_, k_, v_);  // (4W - K) den^2
  mpz_mul(t_, t_, t_);
  mpz_mul(t_, t_, u_);
  mpz_mul_ui(t_, t_, 4);  // 4 (W - K)(4W - K)^2 den^6
  mpz_mul(u_, v_, v_);
  mpz_mul(u_, u_, v_);  // den^6
  mpz_mul(w_, g_, g_);
  mpz_mul(u_, u_, w_);
  mpz_submul_ui(t_, u_, 27);
  return -sign_of(t_);
}

}  // namespace cubic::exact
