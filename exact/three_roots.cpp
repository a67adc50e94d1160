// Three real roots: a point placed among them by Sturm's count, or, in the doubles, by two
// points proven to lie between the roots.
#include <cmath>
#include <type_traits>

#include "exact/equation.hpp"
#include "exact/polynomial.hpp"

namespace cubic::exact {

using detail::set_point;
using detail::sign_at;
using detail::sign_changes;

namespace {

// The halfway point as a double, within a relative 2^-48 (a few roundings of 2^-53 each).
double as_double(const Halfway& x) {
  constexpr long LARGEST = EXACT_DOUBLE_POWERS_OF_TEN.size() - 1;
  double value = static_cast<double>(x.odd) / 2;
  long power = x.power;
  for (; power > LARGEST; power -= LARGEST) {
    value *= EXACT_DOUBLE_POWERS_OF_TEN[LARGEST];
  }
  for (; power < -LARGEST; power += LARGEST) {
    value /= EXACT_DOUBLE_POWERS_OF_TEN[LARGEST];
  }
  value = power >= 0 ? value * EXACT_DOUBLE_POWERS_OF_TEN[static_cast<std::size_t>(power)]
                     : value / EXACT_DOUBLE_POWERS_OF_TEN[static_cast<std::size_t>(-power)];
  return x.negative ? -value : value;
}

// The cubic at a double (a binary fraction, not a whole number: its error bound is made non-zero so
// that no product counts as exact).
int sign_at_double(const std::array<const Bounded*, 4>& c, double x) {
  const Bounded point{x, 0x1p-1074};
  return sign(((*c[3] * point + *c[2]) * point + *c[1]) * point + *c[0]);
}

}  // namespace

// ---- Three real roots ---------------------------------------------------------------------------

template <typename Number>
auto Equation<Number>::sturm() -> const Sturm& {
  if (sturm_set_) {
    return sturm_;
  }
  sturm_set_ = true;
  Sturm& s = sturm_;
  s.slope2 = 3 * a_;
  s.slope1 = 2 * b_;
  // The remainder of P by P', negated and multiplied by 9|A| > 0, as the Sturm sequence asks.
  s.e = 2 * (b_ * b_) - 6 * (a_ * c_);
  s.f = b_ * c_ - 9 * (a_ * d_);
  if (sign_a_ < 0) {
    s.e = -s.e;
    s.f = -s.f;
  }
  // -P'(-f/e) e^2.
  const Number last = -(s.slope2 * (s.f * s.f) - s.slope1 * (s.e * s.f) + c_ * (s.e * s.e));
  const int sign_e = sign(s.e);
  const int sign_f = sign(s.f);
  s.sign_last = sign_e != 0 ? sign(last) : 0;
  s.changes_below = UNDECIDED;
  if (!std::is_same_v<Number, Bounded> && positive_discriminant_) {
    s.sign_last = sign_a_;
    s.changes_below = 3;
  } else if (sign_e != UNDECIDED && s.sign_last != UNDECIDED &&
             !(sign_e == 0 && sign_f == UNDECIDED)) {
    // Far below the roots the sequence's signs are those of its leading terms at -infinity.
    s.changes_below =
        sign_changes({-sign_a_, sign_a_, sign_e != 0 ? -sign_e : sign_f, s.sign_last});
  }
  s.separated = false;
  if constexpr (std::is_same_v<Number, Bounded>) {
    // The critical points, roots of 3a x^2 + 2b x + c, from the doubles: t = -(b + sign(b)
    // sqrt(b^2 - 3ac)) gives one as t / 3a and the other as c / t without cancellation.
    const long double a = a_.value;
    const long double b = b_.value;
    const long double c = c_.value;
    const long double disc = b * b - 3 * a * c;
    const long double t = -(b + std::copysign(std::sqrt(disc), b));
    if (disc > 0 && t != 0) {
      const auto one = static_cast<double>(t / (3 * a));
      const auto other = static_cast<double>(c / t);
      s.separators[0] = one < other ? one : other;
      s.separators[1] = one < other ? other : one;
      const std::array<const Bounded*, 4> p = {&d_, &c_, &b_, &a_};
      s.separated = std::isfinite(s.separators[0]) && std::isfinite(s.separators[1]) &&
                    s.separators[0] < s.separators[1] &&
                    sign_at_double(p, s.separators[0]) == sign_a_ &&
                    sign_at_double(p, s.separators[1]) == -sign_a_;
    }
  }
  return s;
}

// A point placed among the roots by the separators: by comparing it with them and, in the interval
// of the root it is compared with, by the sign of P alone.
template <>
int Equation<Bounded>::place_by_separators(const Sturm& s, int index, const Halfway& x) const {
  if (x.wide != nullptr) {
    return UNDECIDED;  // beyond seven digits the point is no double's: Sturm's count places it
  }
  // Which interval x lies in: below the first separator, between them, above the second.
  const double at = as_double(x);
  const double margin = std::fabs(at) * 0x1p-46;
  int interval = 0;
  for (const double separator : s.separators) {
    if (at > separator + margin) {
      ++interval;
    } else if (!(at < separator - margin)) {
      return UNDECIDED;
    }
  }
  if (interval != index) {
    return interval < index ? 1 : -1;
  }
  // P has the sign -sign(A), sign(A), -sign(A) left of the roots in their intervals.
  Point<Bounded> point;
  set_point(point, x);
  Horner<Bounded> h;
  const int p = sign_at(std::array<const Bounded*, 4>{&d_, &c_, &b_, &a_}, point, h);
  if (p == UNDECIDED) {
    return UNDECIDED;
  }
  const int left_of_root = index == 1 ? sign_a_ : -sign_a_;
  return p == 0 ? 0 : p == left_of_root ? 1 : -1;
}

template <>
int Equation<Bounded>::interval_of_wide(const Halfway& x) {
  // The seven digits' search has set the separators up before any point beyond seven digits.
  if (!usable_ || x.wide == nullptr || !sturm_set_ || !sturm_.separated) {
    return -1;
  }
  // The point in GMP floats of at least 64 bits, each step truncated once (by less than 2^-63 of
  // its value): a few dozen steps leave it far within the margin of 2^-30.
  constexpr unsigned long BITS = 64;
  mpf_class at(0, BITS);
  mpf_set_z(at.get_mpf_t(), x.wide);
  mpf_class power(10, BITS);
  mpf_pow_ui(power.get_mpf_t(), power.get_mpf_t(),
             static_cast<unsigned long>(x.power >= 0 ? x.power : -x.power));
  if (x.power >= 0) {
    at *= power;
  } else {
    at /= power;
  }
  at /= 2;
  if (x.negative) {
    at = -at;
  }
  const mpf_class margin = abs(at) * 0x1p-30;
  int interval = 0;
  for (const double separator : sturm_.separators) {
    if (at > separator + margin) {
      ++interval;
    } else if (!(at < separator - margin)) {
      return -1;
    }
  }
  return interval;
}

// P has the sign -sign(A), sign(A), -sign(A) left of the roots in their intervals.
template <typename Number>
int Equation<Number>::compare_root_in_its_interval(int index, const Halfway& x) {
  if (!usable_) {
    return UNDECIDED;
  }
  Kept& k = kept_;
  set_point(k.at, x);
  const int p = sign_at(std::array<const Number*, 4>{&d_, &c_, &b_, &a_}, k.at, k.horner);
  if (p == UNDECIDED) {
    return UNDECIDED;
  }
  const int left_of_root = index == 1 ? sign_a_ : -sign_a_;
  return p == 0 ? 0 : p == left_of_root ? 1 : -1;
}

// The roots in (-infinity, x] number changes_below - changes(x) (Sturm's theorem, for P with
// simple roots); x itself is one when P(x) = 0.
template <typename Number>
int Equation<Number>::compare_root(int index, const Halfway& x) {
  if (!usable_) {
    return UNDECIDED;
  }
  const Sturm& s = sturm();
  if constexpr (std::is_same_v<Number, Bounded>) {
    if (s.separated) {
      const int placed = place_by_separators(s, index, x);
      if (placed != UNDECIDED) {
        return placed;
      }
    }
  }
  if (s.changes_below == UNDECIDED) {
    return UNDECIDED;
  }
  Kept& k = kept_;
  set_point(k.at, x);
  const int at_cubic = sign_at(std::array<const Number*, 4>{&d_, &c_, &b_, &a_}, k.at, k.horner);
  const int at_slope =
      sign_at(std::array<const Number*, 3>{&c_, &s.slope1, &s.slope2}, k.at, k.horner);
  const int at_line = sign_at(std::array<const Number*, 2>{&s.f, &s.e}, k.at, k.horner);
  if (at_cubic == UNDECIDED || at_slope == UNDECIDED || at_line == UNDECIDED) {
    return UNDECIDED;
  }
  const int up_to = s.changes_below - sign_changes({at_cubic, at_slope, at_line, s.sign_last});
  return detail::root_beside(index, up_to, at_cubic == 0);
}

template auto Equation<Bounded>::sturm() -> const Sturm&;
template auto Equation<Far>::sturm() -> const Sturm&;
template auto Equation<Whole>::sturm() -> const Sturm&;
template int Equation<Bounded>::compare_root(int index, const Halfway& x);
template int Equation<Far>::compare_root(int index, const Halfway& x);
template int Equation<Whole>::compare_root(int index, const Halfway& x);
template int Equation<Bounded>::compare_root_in_its_interval(int index, const Halfway& x);
template int Equation<Far>::compare_root_in_its_interval(int index, const Halfway& x);
template int Equation<Whole>::compare_root_in_its_interval(int index, const Halfway& x);

}  // namespace cubic::exact
