// The exact comparisons in double precision with error bounds. Every quantity is formed as in
// integer_cubic.cpp, from the same whole numbers, so the signs that are decided here are those
// that the whole-number arithmetic would give.
#include "exact/fast_cubic.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace cubic::exact {

namespace {

constexpr long MAX_POWER = 300;  // 10^300 is within the range of a double

// 10^k for k in [0, 22], exact in double (5^22 < 2^53).
constexpr std::array<double, 23> POWERS_OF_TEN = [] {
  std::array<double, 23> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < powers.size(); ++k) {
    powers[k] = powers[k - 1] * 10;
  }
  return powers;
}();

// 10^k, k in [0, MAX_POWER], exact up to 10^22 and bounded beyond.
Bounded power_of_ten(long k) {
  Bounded power{1, 0};
  while (k > 22) {
    power = power * Bounded{POWERS_OF_TEN[22], 0};
    k -= 22;
  }
  return power * Bounded{POWERS_OF_TEN[static_cast<std::size_t>(k)], 0};
}

Bounded whole(long n) {
  return {static_cast<double>(n), 0};
}

// A point num / den with den > 0, both whole.
struct Point {
  Bounded num;
  Bounded den;
};

Point point(const Halfway& x) {
  if (x.odd == 0) {
    return {{0, 0}, {1, 0}};
  }
  Point p{{static_cast<double>(x.odd), 0}, {2, 0}};
  if (x.power >= 0) {
    p.num = p.num * power_of_ten(x.power);
  } else {
    p.den = p.den * power_of_ten(-x.power);
  }
  if (x.negative) {
    p.num = -p.num;
  }
  return p;
}

// c[n] num^n + c[n-1] num^(n-1) den + ... + c[0] den^n, c[0] first.
template <std::size_t N>
int sign_at(const std::array<Bounded, N>& c, const Point& p) {
  Bounded sum = c[N - 1];
  Bounded power{1, 0};
  for (std::size_t i = N - 1; i-- > 0;) {
    power = power * p.den;
    sum = sum * p.num + c[i] * power;
  }
  return sign(sum);
}

// The cubic at a double (a binary fraction, not a whole number: its error bound is made non-zero so
// that no product counts as exact).
int sign_at_double(const std::array<Bounded, 4>& c, double x) {
  const Bounded point{x, 0x1p-1074};
  return sign(((c[3] * point + c[2]) * point + c[1]) * point + c[0]);
}

// The halfway point as a double, within a relative 2^-48 (a few roundings of 2^-53 each).
double approximate(const Halfway& x) {
  double value = static_cast<double>(x.odd) / 2;
  long power = x.power;
  for (; power > 22; power -= 22) {
    value *= POWERS_OF_TEN[22];
  }
  for (; power < -22; power += 22) {
    value /= POWERS_OF_TEN[22];
  }
  value = power >= 0 ? value * POWERS_OF_TEN[static_cast<std::size_t>(power)]
                     : value / POWERS_OF_TEN[static_cast<std::size_t>(-power)];
  return x.negative ? -value : value;
}

// Digits as typed, counted as in IntegerCubic::set: the significant ones as a whole number below
// 10^19 and the power of ten of the last of them.
struct Significand {
  std::uint64_t digits = 0;
  long scale = 0;
  bool fits = true;
};

Significand significand(const DecimalNumber& number) {
  Significand s;
  int count = 0;           // digits taken, from the first non-zero one
  long pending_zeros = 0;  // zeros behind them, taken only if a non-zero digit follows
  for (const std::string_view part : {number.whole, number.fraction}) {
    for (const char digit : part) {
      if (digit == '0') {
        pending_zeros += count > 0 ? 1 : 0;
        continue;
      }
      if (count + pending_zeros + 1 > 19) {
        s.fits = false;
        return s;
      }
      for (; pending_zeros > 0; --pending_zeros, ++count) {
        s.digits *= 10;
      }
      s.digits = s.digits * 10 + static_cast<std::uint64_t>(digit - '0');
      ++count;
    }
  }
  s.scale = number.exponent - static_cast<long>(number.fraction.size()) + pending_zeros;
  return s;
}

// Signs of a sequence with zeros skipped: how often it changes.
int changes(const int* signs, int count) {
  int total = 0;
  int previous = 0;
  for (int i = 0; i < count; ++i) {
    if (signs[i] != 0) {
      total += previous != 0 && signs[i] != previous ? 1 : 0;
      previous = signs[i];
    }
  }
  return total;
}

}  // namespace

bool FastCubic::set(const std::array<DecimalNumber, 4>& coefficients) {
  std::array<Significand, 4> s;
  long lowest = 0;
  bool any = false;
  usable_ = false;
  for (std::size_t i = 0; i < 4; ++i) {
    s[i] = significand(coefficients[i]);
    if (!s[i].fits) {
      return false;
    }
    if (s[i].digits != 0) {
      lowest = any && lowest < s[i].scale ? lowest : s[i].scale;
      any = true;
    }
  }
  std::array<Bounded*, 4> out = {&a_, &b_, &c_, &d_};
  for (std::size_t i = 0; i < 4; ++i) {
    if (s[i].digits == 0) {
      *out[i] = {0, 0};
      continue;
    }
    const long shift = s[i].scale - lowest;
    if (shift > MAX_POWER) {
      return false;
    }
    const auto digits = static_cast<double>(s[i].digits);
    // Converted exactly up to 2^53, else rounded once.
    Bounded value{digits, s[i].digits <= (std::uint64_t{1} << 53) ? 0 : digits * detail::HALF_ULP};
    value = value * power_of_ten(shift);
    *out[i] = coefficients[i].negative ? -value : value;
  }
  sign_a_ = a_.value > 0 ? 1 : -1;  // a != 0, and a whole number is never rounded to zero
  usable_ = true;
  return true;
}

bool FastCubic::discriminant_ratio(long double& ratio) const {
  if (!usable_ || !(discriminant_.error <= std::fabs(discriminant_.value) * 0x1p-30)) {
    return false;
  }
  const long double a2 = static_cast<long double>(a_.value) * a_.value;
  ratio = -static_cast<long double>(discriminant_.value) / (4 * a2 * a2);
  return true;
}

int FastCubic::discriminant_sign() {
  if (!usable_) {
    return UNDECIDED;
  }
  const Bounded ab = a_ * b_;
  const Bounded cd = c_ * d_;
  const Bounded b2 = b_ * b_;
  const Bounded c2 = c_ * c_;
  const Bounded ad = a_ * d_;
  const Bounded delta = whole(18) * ab * cd - whole(4) * (b2 * b_) * d_ + b2 * c2 -
                        whole(4) * a_ * (c2 * c_) - whole(27) * (ad * ad);
  discriminant_ = delta;
  return sign(delta);
}

// ---- A zero discriminant, in 128-bit whole numbers ---------------------------------------------

namespace {

// Checked steps: false when a result does not fit.
template <typename Whole>
bool product(Whole a, Whole b, Whole& result) {
  return !__builtin_mul_overflow(a, b, &result);
}
template <typename Whole>
bool difference(Whole a, Whole b, Whole& result) {
  return !__builtin_sub_overflow(a, b, &result);
}

}  // namespace

// The same fractions as IntegerCubic::set_repeated_roots, from the same whole numbers.
bool FastCubic::set_repeated_roots(bool& triple) {
  triple_.fits = double_.fits = separate_.fits = false;
  const Bounded all[4] = {a_, b_, c_, d_};
  for (const Bounded& c : all) {
    if (!usable_ || c.error != 0 || !(std::fabs(c.value) <= detail::EXACT_LIMIT)) {
      return false;
    }
  }
  const auto a = static_cast<Whole>(a_.value);
  const auto b = static_cast<Whole>(b_.value);
  const auto c = static_cast<Whole>(c_.value);
  const auto d = static_cast<Whole>(d_.value);
  Whole bb = 0, ac = 0, e = 0, t = 0, u = 0;
  if (!product(b, b, bb) || !product(a, c, ac) || !product(ac, Whole{3}, t) ||
      !difference(bb, t, e)) {
    return false;
  }
  auto normalised = [](Fraction& f) {
    if (f.denominator < 0) {
      f.numerator = -f.numerator;
      f.denominator = -f.denominator;
    }
    f.fits = true;
  };
  if (e == 0) {
    triple = true;
    if (!product(a, Whole{3}, triple_.denominator)) {
      return false;
    }
    triple_.numerator = -b;
    normalised(triple_);
    return true;
  }
  triple = false;
  // (9AD - BC) / 2E and (4ABC - 9A^2 D - B^3) / AE.
  Whole ad = 0, bc = 0;
  if (!product(a, d, ad) || !product(ad, Whole{9}, t) || !product(b, c, bc) ||
      !difference(t, bc, double_.numerator) || !product(e, Whole{2}, double_.denominator)) {
    return false;
  }
  Whole abc = 0, a2d = 0, b3 = 0;
  if (!product(a, bc, abc) || !product(abc, Whole{4}, t) || !product(a, ad, a2d) ||
      !product(a2d, Whole{9}, u) || !difference(t, u, t) || !product(bb, b, b3) ||
      !difference(t, b3, separate_.numerator) || !product(a, e, separate_.denominator)) {
    return false;
  }
  normalised(double_);
  normalised(separate_);
  return true;
}

// sign(p / q - num / den) = sign(p den - num q), num = +-odd 10^power / 2 as above.
int FastCubic::compare_fraction(const Fraction& value, const Halfway& x) const {
  if (!value.fits) {
    return UNDECIDED;
  }
  Whole num = x.negative ? -Whole{x.odd} : Whole{x.odd};
  Whole den = x.odd == 0 ? 1 : 2;
  Whole& scaled = x.power >= 0 ? num : den;
  for (long k = x.power >= 0 ? x.power : -x.power; k > 0; --k) {
    if (!product(scaled, Whole{10}, scaled)) {
      return UNDECIDED;
    }
  }
  Whole left = 0, right = 0, difference_ = 0;
  if (!product(value.numerator, den, left) || !product(num, value.denominator, right) ||
      !difference(left, right, difference_)) {
    return UNDECIDED;
  }
  return (difference_ > 0) - (difference_ < 0);
}

// ---- Three real roots -------------------------------------------------------------------------

void FastCubic::set_three_roots() {
  sturm_usable_ = false;
  separated_ = false;
  if (!usable_) {
    return;
  }
  // The critical points, roots of 3a x^2 + 2b x + c, from the doubles: t = -(b + sign(b) sqrt(b^2 -
  // 3ac)) gives one as t / 3a and the other as c / t without cancellation.
  {
    const long double a = a_.value;
    const long double b = b_.value;
    const long double c = c_.value;
    const long double disc = b * b - 3 * a * c;
    const long double t = -(b + std::copysign(std::sqrt(disc), b));
    if (disc > 0 && t != 0) {
      const auto one = static_cast<double>(t / (3 * a));
      const auto other = static_cast<double>(c / t);
      separators_[0] = one < other ? one : other;
      separators_[1] = one < other ? other : one;
      const std::array<Bounded, 4> p = {d_, c_, b_, a_};
      separated_ = std::isfinite(separators_[0]) && std::isfinite(separators_[1]) &&
                   separators_[0] < separators_[1] &&
                   sign_at_double(p, separators_[0]) == sign_a_ &&
                   sign_at_double(p, separators_[1]) == -sign_a_;
    }
  }
  d1_2_ = whole(3) * a_;
  d1_1_ = whole(2) * b_;
  e_ = whole(2) * (b_ * b_) - whole(6) * (a_ * c_);
  f_ = b_ * c_ - whole(9) * (a_ * d_);
  if (sign_a_ < 0) {
    e_ = -e_;
    f_ = -f_;
  }
  const Bounded last = -(d1_2_ * (f_ * f_) - d1_1_ * (e_ * f_) + c_ * (e_ * e_));
  sign_e_ = sign(e_);
  sign_last_ = sign_e_ != 0 ? sign(last) : 0;
  const int sign_f = sign(f_);
  if (sign_e_ == UNDECIDED || sign_last_ == UNDECIDED || (sign_e_ == 0 && sign_f == UNDECIDED)) {
    return;
  }
  const int signs[4] = {-sign_a_, sign_a_, sign_e_ != 0 ? -sign_e_ : sign_f, sign_last_};
  changes_below_ = changes(signs, 4);
  sturm_usable_ = true;
}

int FastCubic::compare_root(int index, const Halfway& x) const {
  if (separated_) {
    // Which interval x lies in: below the first separator, between them, above the second.
    const double at = approximate(x);
    const double margin = std::fabs(at) * 0x1p-46;
    int interval = 0;
    bool placed = true;
    for (const double separator : separators_) {
      if (at > separator + margin) {
        ++interval;
      } else if (!(at < separator - margin)) {
        placed = false;
      }
    }
    if (placed) {
      if (interval != index) {
        return interval < index ? 1 : -1;
      }
      // P has the sign -sign(A), sign(A), -sign(A) left of the roots in their intervals.
      const int s = sign_at(std::array<Bounded, 4>{d_, c_, b_, a_}, point(x));
      if (s != UNDECIDED) {
        const int left_of_root = index == 1 ? sign_a_ : -sign_a_;
        return s == 0 ? 0 : s == left_of_root ? 1 : -1;
      }
    }
  }
  if (!sturm_usable_) {
    return UNDECIDED;
  }
  const Point p = point(x);
  const int at_cubic = sign_at(std::array<Bounded, 4>{d_, c_, b_, a_}, p);
  const int at_slope = sign_at(std::array<Bounded, 3>{c_, d1_1_, d1_2_}, p);
  const int at_line = sign_at(std::array<Bounded, 2>{f_, e_}, p);
  if (at_cubic == UNDECIDED || at_slope == UNDECIDED || at_line == UNDECIDED) {
    return UNDECIDED;
  }
  const int signs[4] = {at_cubic, at_slope, at_line, sign_last_};
  return detail::root_beside(index, changes_below_ - changes(signs, 4), at_cubic == 0);
}

void FastCubic::set_complex_pair() {
  pair_usable_ = false;
  if (!usable_) {
    return;
  }
  const Bounded a2 = a_ * a_;
  nine_a2_ = whole(9) * a2;
  r3_ = whole(8) * a2;
  r2_ = whole(8) * (a_ * b_);
  const Bounded b2 = b_ * b_;
  r1_ = whole(2) * (b2 + a_ * c_);
  r0_ = b_ * c_ - a_ * d_;
  k_ = whole(9) * (a_ * c_) - whole(3) * b2;
  g_ = whole(2) * (b2 * b_) - whole(9) * (a_ * b_ * c_) + whole(27) * (a2 * d_);
  const int sign_g = sign(g_);
  g_is_zero_ = sign_g == 0;
  pair_usable_ = sign_g != UNDECIDED;
}

int FastCubic::compare_real_root(const Halfway& x) const {
  if (!usable_) {
    return UNDECIDED;
  }
  const int s = sign_at(std::array<Bounded, 4>{d_, c_, b_, a_}, point(x));
  return s == UNDECIDED ? UNDECIDED : -s * sign_a_;
}

int FastCubic::compare_real_part(const Halfway& x) const {
  if (!pair_usable_) {
    return UNDECIDED;
  }
  const int s = sign_at(std::array<Bounded, 4>{r0_, r1_, r2_, r3_}, point(x));
  return s == UNDECIDED ? UNDECIDED : -s;
}

int FastCubic::compare_imaginary_part(const Halfway& x) const {
  if (x.odd == 0 || x.negative) {
    return 1;
  }
  if (!pair_usable_) {
    return UNDECIDED;
  }
  const Point p = point(x);
  const Bounded w = nine_a2_ * (p.num * p.num);  // W den^2
  const Bounded den2 = p.den * p.den;
  const Bounded below = w - k_ * den2;  // (W - K) den^2
  int s = 0;
  if (g_is_zero_) {
    s = sign(below);
  } else {
    const Bounded above = whole(4) * w - k_ * den2;
    s = sign(whole(4) * below * (above * above) - whole(27) * (g_ * g_) * (den2 * den2 * den2));
  }
  return s == UNDECIDED ? UNDECIDED : -s;
}

}  // namespace cubic::exact
