// Rounding a number known only through comparisons to a number of significant digits.
#pragma once

#include <gmp.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "exact/whole.hpp"
#include "numbers/number_format.hpp"

namespace cubic::exact {

// A point at which a value is compared: (negative ? -1 : 1) * odd * 10^power / 2, the point
// halfway between two neighbouring values of the digits asked; zero when odd is 0 and there is
// no wide odd number. Beyond seven digits the odd number is *wide instead.
struct Halfway {
  bool negative = false;
  std::uint32_t odd = 0;
  long power = 0;
  mpz_srcptr wide = nullptr;

  bool is_zero() const { return odd == 0 && wide == nullptr; }
};

// A value rounded to seven significant digits: (negative ? -1 : 1) * digits * 10^(exponent - 6)
// with digits in [10^6, 10^7), or zero when digits is 0.
struct SevenDigits {
  bool negative = false;
  std::uint32_t digits = 0;
  long exponent = 0;
};

namespace detail {

// How root number `index` (from 0, in ascending order) compares with a point x, from Sturm's count
// of the roots in (-infinity, x], `up_to`, and whether x is a root itself: -1 below x, 0 at x, 1
// above it.
inline int root_beside(int index, int up_to, bool on_root) {
  const int below = on_root ? up_to - 1 : up_to;
  if (index < below) {
    return -1;
  }
  return on_root && index == below ? 0 : 1;
}

// The positive values of `digits` significant digits in ascending order, numbered in a Count (64
// bits up to seven digits, GMP's whole numbers beyond): d * 10^(exponent - digits + 1), with d in
// [first, 10 first) and first = 10^(digits - 1), is number exponent * 9 first + d - first.
template <typename Count>
struct Numbering {
  int digits = 7;
  Count first;
  Count per_decade;

  explicit Numbering(int digits_) : digits(digits_), first(1) {
    for (int k = 1; k < digits; ++k) {
      first = first * 10;
    }
    per_decade = 9 * first;
  }

  // The value of a number: its d and exponent.
  void value(const Count& number, Count& d, long& exponent) const;
  Count number(const Count& d, long exponent) const {
    return Count(exponent) * per_decade + d - first;
  }
  // The point halfway between value `number` and the next one above it, (2d + 1) *
  // 10^(exponent - digits + 1) / 2, also from the largest d to the next power of ten; `odd` holds
  // the wide odd number.
  Halfway halfway_above(const Count& number, bool negative, Count& odd) const;
};

// For many digits by one power, not one product a digit.
template <>
inline Numbering<Whole>::Numbering(int digits_) : digits(digits_) {
  mpz_ui_pow_ui(first.get_mpz_t(), 10, static_cast<unsigned long>(digits - 1));
  per_decade = 9 * first;
}

template <>
inline void Numbering<std::int64_t>::value(const std::int64_t& number, std::int64_t& d,
                                           long& exponent) const {
  // Seven digits, the most often asked, by a constant divisor, which compiles to a product.
  constexpr std::int64_t SEVEN = 9'000'000;
  std::int64_t decade = digits == 7 ? number / SEVEN : number / per_decade;
  std::int64_t rest = digits == 7 ? number % SEVEN : number % per_decade;
  if (rest < 0) {
    rest += per_decade;
    --decade;
  }
  d = rest + first;
  exponent = static_cast<long>(decade);
}

template <>
inline void Numbering<Whole>::value(const Whole& number, Whole& d, long& exponent) const {
  Whole decade;
  mpz_fdiv_qr(decade.get_mpz_t(), d.get_mpz_t(), number.get_mpz_t(), per_decade.get_mpz_t());
  d += first;
  exponent = decade.get_si();
}

template <>
inline Halfway Numbering<std::int64_t>::halfway_above(const std::int64_t& number, bool negative,
                                                      std::int64_t&) const {
  std::int64_t d = 0;
  long exponent = 0;
  value(number, d, exponent);
  // Up to seven digits 2d + 1 < 2 * 10^7 fits 32 bits.
  return {negative, static_cast<std::uint32_t>(2 * d + 1), exponent - (digits - 1), nullptr};
}

template <>
inline Halfway Numbering<Whole>::halfway_above(const Whole& number, bool negative,
                                               Whole& odd) const {
  long exponent = 0;
  value(number, odd, exponent);
  odd = 2 * odd + 1;
  return {negative, 0, exponent - (digits - 1), odd.get_mpz_t()};
}

// The first number in (lowest, highest] at which above(number), a sign non-increasing in number,
// is not positive, searched from `start`: galloping from it, then halving, so that a good start
// takes two calls and a poor one a few more. above(lowest) must be positive and above(highest)
// not; its sign at the result goes to high_sign.
// With above(start) known as at_start.
template <typename Count, typename Above>
Count first_not_above_from(Above&& above, const Count& start, int at_start, const Count& lowest,
                           const Count& highest, int& high_sign) {
  Count low = lowest;  // above(low) > 0
  Count high = start;  // above(high) <= 0, its sign in high_sign
  Count step{1};
  if (at_start > 0) {
    low = start;
    for (;;) {
      high = start + step < highest ? Count(start + step) : highest;
      high_sign = above(high);
      if (high_sign <= 0 || high == highest) {
        break;
      }
      low = high;
      step = 2 * step;
    }
  } else {
    high_sign = at_start;
    for (;;) {
      low = start - step > lowest ? Count(start - step) : lowest;
      const int s = above(low);
      if (s > 0 || low == lowest) {
        break;
      }
      high = low;
      high_sign = s;
      step = 2 * step;
    }
  }
  while (high - low > 1) {
    const Count middle = low + (high - low) / 2;
    const int s = above(middle);
    if (s > 0) {
      low = middle;
    } else {
      high = middle;
      high_sign = s;
    }
  }
  return high;
}

template <typename Count, typename Above>
Count first_not_above(Above&& above, const Count& start, const Count& lowest, const Count& highest,
                      int& high_sign) {
  return first_not_above_from(above, start, above(start), lowest, highest, high_sign);
}

// 10^k for k in [-POWERS, POWERS], in long double, close to a few units of its last place (not
// exact): for the approximations where searches start.
inline constexpr long POWERS = 340;
long double power_of_ten(long k);

// The number of the value of `digits` digits (at most seven) nearest to a positive finite
// approximation; 0 (the value 1) for anything else, from where the search still finds the value,
// only later.
std::int64_t number_near(double approximation, const Numbering<std::int64_t>& numbering);

// Bounds that only keep the search's numbers within 64 bits: a root's magnitude is bounded by its
// coefficients' digits and powers of ten, each well within 10^+-(2 * 10^9), while these reach
// 10^+-(2^61 / 9), some 2.5 * 10^17 decades at one digit. Every root lies strictly between them,
// so that each side of the search always finds a point on its own side of the value.
inline constexpr std::int64_t HIGHEST_NUMBER = std::int64_t{1} << 61;
inline constexpr std::int64_t LOWEST_NUMBER = -HIGHEST_NUMBER;

// The number where the search starts: the approximation's, times 10^shift (`shift` decades
// further on, within the bounds).
inline std::int64_t start_number(double approximation, long shift,
                                 const Numbering<std::int64_t>& numbering) {
  std::int64_t start = number_near(approximation < 0 ? -approximation : approximation, numbering);
  const std::int64_t decades_left = (HIGHEST_NUMBER / 2) / numbering.per_decade;
  if (shift > -decades_left && shift < decades_left) {
    start += static_cast<std::int64_t>(shift) * numbering.per_decade;
  }
  return start;
}

// above(number) for a value of the side `negative`: the sign of |value| minus the point halfway
// above the number, from compare on the point of that side.
template <typename Compare>
auto above_on_side(Compare& compare, bool negative, const Numbering<std::int64_t>& numbering) {
  return [&compare, negative, &numbering](std::int64_t number) {
    std::int64_t unused = 0;
    const int s = compare(numbering.halfway_above(number, negative, unused));
    return negative ? -s : s;
  };
}

// The value of `digits` digits (at most seven) nearest to the value compared.
template <typename Compare>
std::int64_t round_in_64_bits(Compare&& compare, bool negative, double approximation, long shift,
                              const Numbering<std::int64_t>& numbering, int& high_sign) {
  return first_not_above(above_on_side(compare, negative, numbering),
                         start_number(approximation, shift, numbering), LOWEST_NUMBER,
                         HIGHEST_NUMBER, high_sign);
}

// As round_in_64_bits on the approximation's side, without first comparing the value with 0:
// every halfway point of a side lies on that side of 0, so a value beyond one (above > 0) has
// the side's sign. True with the number and its high_sign once a comparison has shown that; false
// after at most two comparisons that have not (the value nearer 0 than the start's neighbour
// below, or on the other side, or 0 itself), where the search starts again from the sign.
template <typename Compare>
bool round_on_the_approximations_side(Compare&& compare, double approximation, long shift,
                                      const Numbering<std::int64_t>& numbering, bool& negative,
                                      std::int64_t& number, int& high_sign) {
  if (!(approximation != 0) || !std::isfinite(approximation)) {
    return false;
  }
  negative = approximation < 0;
  auto above = above_on_side(compare, negative, numbering);
  const std::int64_t start = start_number(approximation, shift, numbering);
  const int at_start = above(start);
  if (at_start > 0) {
    number = first_not_above_from(above, start, at_start, LOWEST_NUMBER, HIGHEST_NUMBER, high_sign);
    return true;
  }
  // As first_not_above's first step down: a start at the value's number ends the search here.
  if (start - 1 > LOWEST_NUMBER && above(start - 1) > 0) {
    number = start;
    high_sign = at_start;
    return true;
  }
  return false;
}

}  // namespace detail

// The value rounded once to seven significant digits, a value exactly halfway to the one with the
// even last digit. compare(point) gives the sign of value - point, exactly; `approximation` only
// says where the search starts: a good one takes two comparisons, a poor one a few more (the
// search gallops from it, then halves), so the result never depends on it.
template <typename Compare>
SevenDigits round_to_seven_digits(Compare&& compare, double approximation, long shift = 0) {
  const detail::Numbering<std::int64_t> numbering(7);
  bool negative = false;
  std::int64_t number = 0;
  int high_sign = 0;
  // Nearly always the approximation's side is the value's, and the two comparisons around the
  // start show it: the comparison with 0 only where they do not.
  if (!detail::round_on_the_approximations_side(compare, approximation, shift, numbering, negative,
                                                number, high_sign)) {
    const int sign = compare(Halfway{});
    if (sign == 0) {
      return {};
    }
    negative = sign < 0;
    number =
        detail::round_in_64_bits(compare, negative, approximation, shift, numbering, high_sign);
  }
  std::int64_t d = 0;
  long exponent = 0;
  numbering.value(number, d, exponent);
  if (high_sign == 0 && d % 2 == 1) {
    numbering.value(++number, d, exponent);  // exactly halfway: to the even neighbour above
  }
  return {negative, static_cast<std::uint32_t>(d), exponent};
}

}  // namespace cubic::exact
