// The evaluation that every comparison shares, over any of the number types: a halfway point as
// a fraction, and the sign of a polynomial there.
#pragma once

#include <array>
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

// The sign of c[n] num^n + c[n-1] num^(n-1) den + ... + c[0] den^n, c[0] first, by Horner's
// steps in place.
template <typename Number, std::size_t N>
int sign_at(const std::array<const Number*, N>& c, const Point<Number>& p, Horner<Number>& h) {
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
