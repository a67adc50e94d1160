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

namespace detail {

// 18abcd - 4b^3 d + b^2 c^2 - 4ac^3 - 27a^2 d^2 in the steps of the formula as the equation writes
// it, or with every difference a sum (the sum of the terms' magnitudes, for |a| and so on).
template <bool Magnitudes>
[[gnu::always_inline]] inline double discriminant_steps(double a, double b, double c, double d) {
  const double b2 = b * b;
  const double c2 = c * c;
  const double ad = a * d;
  const double t1 = 18 * (a * b) * (c * d);
  const double t2 = 4 * (b2 * b) * d;
  const double t3 = b2 * c2;
  const double t4 = 4 * a * (c2 * c);
  const double t5 = 27 * (ad * ad);
  if constexpr (Magnitudes) {
    return (((t1 + t2) + t3) + t4) + t5;
  } else {
    return (((t1 - t2) + t3) - t4) - t5;
  }
}

}  // namespace detail

// The discriminant of whole coefficients with one bound for the whole formula in place of one an
// operation, into `result`; false where that bound does not tell its sign. As for a polynomial
// (polynomial.hpp), with u = 2^-53: the steps give S on the values, M0 on their magnitudes and
// M on |v| + e. Each term passes through at most 8 roundings (18abcd: four products, then four
// sums), so with g = 8u / (1 - 8u), |S - S_v| <= g M0_x and |M0 - M0_x| <= g M0_x, while the
// numbers meant differ from S_v by at most M_x - M0_x; M's four inputs round once each, so
// M_x <= M (1 + 12.01u). Hence |T - S| <= M_x - (1 - g) M0_x <= (M - M0) + 28.1u M, which
// (M - M0) + 2^-48 M stays above after its own two roundings. No step underflows: every input
// of M is 0 or at least 1 (a whole number, or one with an error, which is beyond 2^53 here). A
// finite M means no step overflowed; with no error and M0 < 2^53 every step was exact (the first
// inexact one would have left M0 at 2^53 or more, unless it met an exact factor 0).
inline bool discriminant_at_once(const Bounded& a, const Bounded& b, const Bounded& c,
                                 const Bounded& d, Bounded& result) {
  const double wide[4] = {std::fabs(a.value) + a.error, std::fabs(b.value) + b.error,
                          std::fabs(c.value) + c.error, std::fabs(d.value) + d.error};
  for (const double w : wide) {
    if (!(w == 0 || w >= 1)) {
      return false;
    }
  }
  const double m = detail::discriminant_steps<true>(wide[0], wide[1], wide[2], wide[3]);
  if (!(m < INFINITY)) {
    return false;  // also NaN
  }
  const double s = detail::discriminant_steps<false>(a.value, b.value, c.value, d.value);
  const double m0 = detail::discriminant_steps<true>(std::fabs(a.value), std::fabs(b.value),
                                                     std::fabs(c.value), std::fabs(d.value));
  if (a.error + b.error + c.error + d.error == 0 && m0 < detail::EXACT_LIMIT) {
    result = {s, 0};
    return true;
  }
  result = {s, (m - m0) + m * 0x1p-48};
  return sign(result) != UNDECIDED;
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
