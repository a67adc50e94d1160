// Double-precision numbers with an error bound: the value meant lies in [value - error, value +
// error]. Each operation rounds once to nearest, |rounded - exact| <= 2^-53 |rounded| for normal
// results, and at most 2^-1075 more for results in or below the subnormal range, which the bound
// takes up; the bound's own operations round too, which the sign test's margin takes up. Exact
// whole numbers stay exact (error 0) while they stay within 2^53: a sum or product of whole
// numbers whose rounded magnitude is at most 2^53 was not rounded, since rounding is monotonic and
// every whole number up to 2^53 is a double.
#pragma once

#include <gmp.h>

#include <cmath>

#include "numbers/powers_of_ten.hpp"

namespace cubic::exact {

struct Bounded {
  double value = 0;
  double error = 0;

  constexpr Bounded() = default;
  constexpr Bounded(double value_, double error_) : value(value_), error(error_) {}
  // A whole number, exact within 2^53 (the numbers the formulas name: 2, 3, 27 and the like).
  constexpr explicit Bounded(long whole) : value(static_cast<double>(whole)) {}
};

namespace detail {

inline constexpr double HALF_ULP = 0x1p-53;
inline constexpr double EXACT_LIMIT = 0x1p53;
// The rounding error of a subnormal result, or of an error term that fell below the normal
// range, is at most half the smallest subnormal; this is a few times that.
inline constexpr double UNDERFLOW = 0x1p-1072;

[[gnu::always_inline]] inline double rounding(double rounded, double error) {
  return error == 0 && std::fabs(rounded) <= EXACT_LIMIT
             ? 0
             : error + (std::fabs(rounded) * HALF_ULP + UNDERFLOW);
}

}  // namespace detail

[[gnu::always_inline]] inline Bounded operator+(Bounded x, Bounded y) {
  const double value = x.value + y.value;
  return {value, detail::rounding(value, x.error + y.error)};
}

[[gnu::always_inline]] inline Bounded operator-(Bounded x, Bounded y) {
  const double value = x.value - y.value;
  return {value, detail::rounding(value, x.error + y.error)};
}

[[gnu::always_inline]] inline Bounded operator*(Bounded x, Bounded y) {
  const double value = x.value * y.value;
  // |x| ey + |y| ex + ex ey, with one product fewer.
  const double carried = std::fabs(x.value) * y.error + (std::fabs(y.value) + y.error) * x.error;
  return {value, detail::rounding(value, carried)};
}

[[gnu::always_inline]] inline Bounded operator*(long whole, Bounded x) {
  return Bounded{whole} * x;
}

[[gnu::always_inline]] inline Bounded& operator*=(Bounded& x, Bounded y) {
  return x = x * y;
}

// sum + x y and sum - x y, into sum (in place, as the whole numbers do it without a temporary).
[[gnu::always_inline]] inline void add_product(Bounded& sum, Bounded x, Bounded y) {
  sum = sum + x * y;
}
[[gnu::always_inline]] inline void subtract_product(Bounded& sum, Bounded x, Bounded y) {
  sum = sum - x * y;
}

[[gnu::always_inline]] inline void set_whole(Bounded& x, long whole) {
  x = Bounded{whole};
}
// A whole number of any size: exact within 53 bits, else truncated (by less than a unit in its
// last place) or, beyond the double's range, infinite, which no sign is taken from.
inline void set_wide(Bounded& x, mpz_srcptr whole) {
  const double value = mpz_get_d(whole);
  x = {value, mpz_sizeinbase(whole, 2) <= 53 ? 0 : std::fabs(value) * 0x1p-52};
}

[[gnu::always_inline]] inline Bounded operator-(Bounded x) {
  return {-x.value, x.error};
}

// The sign of the value meant (-1, 0 or 1), or UNDECIDED when the bound does not tell it. A
// margin of 2^-20 on the bound covers its own roundings (far fewer than 2^30 operations).
inline constexpr int UNDECIDED = 2;

[[gnu::always_inline]] inline int sign(Bounded x) {
  if (x.error == 0) {
    return (x.value > 0) - (x.value < 0);
  }
  // Also false for an infinite or NaN value or bound, after an overflow.
  if (std::fabs(x.value) > x.error * (1 + 0x1p-20)) {
    return x.value > 0 ? 1 : -1;
  }
  return UNDECIDED;
}

// x times 10^k for k >= 0: exact while the power and the product are (10^22 at most), bounded
// beyond; past the double's range the value is infinite and every sign from it UNDECIDED.
[[gnu::always_inline]] inline void scale_by_power_of_ten(Bounded& x, long k) {
  constexpr long LARGEST = EXACT_DOUBLE_POWERS_OF_TEN.size() - 1;
  if (k > LARGEST) [[unlikely]] {
    for (; k > LARGEST; k -= LARGEST) {
      x *= Bounded{EXACT_DOUBLE_POWERS_OF_TEN[LARGEST], 0};
    }
  }
  x *= Bounded{EXACT_DOUBLE_POWERS_OF_TEN[static_cast<std::size_t>(k)], 0};
}

}  // namespace cubic::exact
