// The evaluation that every comparison shares, over any of the number types: a halfway point as
// a fraction, and the sign of a polynomial there.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "exact/equation.hpp"
#include "exact/rounding.hpp"
#include "exact/whole.hpp"

namespace cubic::exact::detail {

// Signs of a sequence with zeros skipped (Sturm's count): how often it changes.
inline int sign_changes(const std::array<int, 4>& signs) {
  int total = 0;
  int previous = 0;
  for (const int s : signs) {
    if (s != 0) {
      total += previous != 0 && s != previous ? 1 : 0;
      previous = s;
    }
  }
  return total;
}

// The halfway point +-odd 10^power / 2 as num / den, into p (whose storage the whole numbers
// keep from one point to the next).
template <typename Number>
void set_point(Point<Number>& p, const Halfway& x) {
  if constexpr (std::is_same_v<Number, Bounded>) {
    // Seven digits within the exact powers of ten: the one product of the steps below, its bound
    // as Bounded's product gives it (exact within 2^53, else rounded once), without their branches.
    constexpr long LARGEST = EXACT_DOUBLE_POWERS_OF_TEN.size() - 1;
    if (x.wide == nullptr && x.odd != 0 && x.power >= -LARGEST && x.power <= LARGEST) {
      const double power =
          EXACT_DOUBLE_POWERS_OF_TEN[static_cast<std::size_t>(x.power >= 0 ? x.power : -x.power)];
      const double scaled = (x.power >= 0 ? static_cast<double>(x.odd) : 2) * power;
      const Bounded product = {scaled, scaled <= EXACT_LIMIT ? 0 : scaled * HALF_ULP + UNDERFLOW};
      const Bounded other = {x.power >= 0 ? 2 : static_cast<double>(x.odd), 0};
      p.num = x.power >= 0 ? product : other;
      p.den = x.power >= 0 ? other : product;
      p.num.value = x.negative ? -p.num.value : p.num.value;
      return;
    }
  }
  if (x.is_zero()) {
    set_whole(p.num, 0);
    set_whole(p.den, 1);
    return;
  }
  if (x.wide != nullptr) {
    set_wide(p.num, x.wide);
  } else {
    set_whole(p.num, static_cast<long>(x.odd));
  }
  set_whole(p.den, 2);
  if (x.power >= 0) {
    scale_by_power_of_ten(p.num, x.power);
  } else {
    scale_by_power_of_ten(p.den, -x.power);
  }
  if (x.negative) {
    p.num = -p.num;
  }
}

// The sign of c[m] num^m + c[m-1] num^(m-1) den + ... + c[0] den^m (m = N - 1 <= 3) in the
// doubles, from one bound for the whole evaluation in place of one an operation; UNDECIDED where
// it cannot tell. Every value here is a whole number (a non-zero one at least 1 in magnitude) and
// den >= 1. With u = 2^-53, three Horner's evaluations of the same steps:
//   S  on the values v[i], n, d (the signed sum whose sign is taken),
//   M0 on |v[i]|, |n|, d, and
//   M  on |v[i]| + e[i] + F, |n| + e_n, d + e_d, where F = 2^-900 keeps every term of M normal.
// Let T be the sum at the numbers meant and S_v, M0_x, M_x the exact sums at the values used.
// Each term passes through at most 2m <= 6 roundings (c[m] through m products and m sums; c[i]
// through k - 1 products for den^k, one product, one sum and i more of each), so with
// g = 6u / (1 - 6u): |S - S_v| <= g M0_x and |M0 - M0_x| <= g M0_x. Term by term,
// |prod x - prod x'| <= prod (|x'| + e) - prod |x'| gives |T - S_v| <= M_x - M0_x, and the inputs
// of M round at most m + 2 times a term, so M_x <= M (1 + 11.01u). Hence
//   |T - S| <= M_x - (1 - g) M0_x <= M (1 + 11.01u) - (1 - 2g) M0 <= (M - M0) + 23.1u M
// (M >= M0, as rounding is monotonic). The bound (M - M0) + 2^-48 M = (M - M0) + 32u M, rounded
// twice, stays above that: a larger |S| has T's sign. No step underflows: S's and M0's values are
// whole, M's terms are 0 or at least F times factors of at least 1. An overflow leaves M infinite
// or NaN (every step of M is monotonic in its operands, and inf times 0 is NaN), and S's steps are
// bounded by M's, so a finite M means none overflowed. When no input has an error and M0 < 2^53,
// every step of S and M0 was exact (the first inexact one would have left M0 at 2^53 or more, its
// later steps being monotonic and, with |n| >= 1, non-decreasing), and S is the sum itself.
template <std::size_t N>
[[gnu::always_inline]] inline int sign_at_once(const std::array<const Bounded*, N>& c,
                                               const Point<Bounded>& p) {
  static_assert(N >= 2 && N <= 4, "the bound's constant holds for degrees up to 3");
  constexpr double FLOOR = 0x1p-900;
  const double n = p.num.value;
  const double d = p.den.value;
  const double abs_n = std::fabs(n);
  const double wide_n = abs_n + p.num.error;
  const double wide_d = d + p.den.error;
  double errors = p.num.error + p.den.error + c[N - 1]->error;
  double sum = c[N - 1]->value;
  double magnitude = std::fabs(sum);
  double wide = (magnitude + c[N - 1]->error) + FLOOR;
  double power = d;
  double wide_power = wide_d;
  for (std::size_t i = N - 1; i-- > 0;) {
    const double v = c[i]->value;
    const double e = c[i]->error;
    errors += e;
    sum = sum * n + v * power;
    magnitude = magnitude * abs_n + std::fabs(v) * power;
    wide = wide * wide_n + ((std::fabs(v) + e) + FLOOR) * wide_power;
    if (i > 0) {
      power *= d;
      wide_power *= wide_d;
    }
  }
  // Also false for NaN; and |n| must be 0 or at least 1 with d >= 1 for the steps to stay normal.
  if (!(wide < INFINITY) || !(d >= 1) || !(wide_n >= 1 || wide_n == 0)) {
    return UNDECIDED;
  }
  if (errors == 0 && magnitude < EXACT_LIMIT && n != 0) {
    return (sum > 0) - (sum < 0);
  }
  if (std::fabs(sum) > (wide - magnitude) + wide * 0x1p-48) {
    return sum > 0 ? 1 : -1;
  }
  return UNDECIDED;
}

// The sign of c[n] num^n + c[n-1] num^(n-1) den + ... + c[0] den^n, c[0] first, by Horner's
// steps in place. The doubles try the one bound first, then a bound an operation, which keeps
// more of the exact steps (sums of whole numbers within 2^53 whatever their terms).
template <typename Number, std::size_t N>
int sign_at(const std::array<const Number*, N>& c, const Point<Number>& p, Horner<Number>& h) {
  if constexpr (std::is_same_v<Number, Bounded>) {
    const int once = sign_at_once(c, p);
    if (once != UNDECIDED) {
      return once;
    }
  }
  if constexpr (std::is_same_v<Number, Whole>) {
    if (h.powers.empty() || h.den != p.den) {
      h.den = p.den;
      h.powers.assign(1, p.den);
    }
    while (h.powers.size() < N - 1) {
      h.powers.push_back(h.powers.back() * p.den);
    }
    h.sum = *c[N - 1];
    for (std::size_t i = N - 1; i-- > 0;) {
      h.sum *= p.num;
      add_product(h.sum, *c[i], h.powers[N - 2 - i]);
    }
    return sign(h.sum);
  }
  h.sum = *c[N - 1];
  h.power = p.den;
  for (std::size_t i = N - 1; i-- > 0;) {
    h.sum *= p.num;
    add_product(h.sum, *c[i], h.power);
    if (i > 0) {
      h.power *= p.den;
    }
  }
  return sign(h.sum);
}

}  // namespace cubic::exact::detail
