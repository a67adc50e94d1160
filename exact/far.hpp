// Double-precision numbers with an error bound and an exponent of their own, for coefficients and
// points beyond a double's range (up to 10^+-10000 typed, and the discriminant's fourth powers of
// them): the value meant lies in [value - error, value + error] * 2^exponent. After every step
// the larger of |value| and error is brought into [0.5, 1) by a power of two (exact), so that the
// doubles' own steps neither overflow nor, but for the alignment of a far smaller addend,
// underflow; the bound then follows Bounded's discipline: each operation rounds once to nearest,
// |rounded - exact| <= 2^-53 |rounded|, and a term that may fall below the normal range adds a
// few times 2^-1075, the most it can lose. Nothing but an exact zero is exact, so a sign is 0 only
// for a true zero; other ties are left to the whole numbers.
#pragma once

#include <gmp.h>

#include <cmath>

#include "exact/bounded.hpp"

namespace cubic::exact {

struct Far {
  double value = 0;
  double error = 0;
  long exponent = 0;

  Far() = default;
  constexpr Far(double value_, double error_, long exponent_)
      : value(value_), error(error_), exponent(exponent_) {}
  // A whole number, exact within 2^53 (the formulas' 2, 3, 27 and the like).
  explicit Far(long whole);
};

namespace detail {

// The larger of |value| and error into [0.5, 1). Scaling down (by 2 or 4: sums and products of
// numbers below 1 stay below 4) can round only a part below 2^-1020, by at most 2^-1075, which
// the bound then takes up; scaling up is exact.
[[gnu::always_inline]] inline Far& normalised(Far& x) {
  const double larger = std::fmax(std::fabs(x.value), x.error);
  if (larger == 0) {
    x.exponent = 0;
    return x;
  }
  int shift = 0;
  std::frexp(larger, &shift);
  constexpr double TINY = 0x1p-1020;
  const bool rounds = shift > 0 && ((x.value != 0 && std::fabs(x.value) < TINY) ||
                                    (x.error != 0 && x.error < TINY));
  x.value = std::ldexp(x.value, -shift);
  x.error = std::ldexp(x.error, -shift) + (rounds ? UNDERFLOW : 0);
  x.exponent += shift;
  return x;
}

[[gnu::always_inline]] inline bool is_exact_zero(const Far& x) {
  return x.value == 0 && x.error == 0;
}

// Beyond this difference of exponents the smaller addend (below 2 in units of its own exponent)
// is taken up by the bound whole: 2 * 2^-1000 stays a normal double.
inline constexpr long FAR_APART = 1000;

[[gnu::always_inline]] inline Far sum(const Far& x, const Far& y, double y_sign) {
  if (is_exact_zero(y)) {
    return x;
  }
  if (is_exact_zero(x)) {
    return {y_sign * y.value, y.error, y.exponent};
  }
  const bool x_higher = x.exponent >= y.exponent;
  const Far& high = x_higher ? x : y;
  const Far& low = x_higher ? y : x;
  const double high_sign = x_higher ? 1 : y_sign;
  const double low_sign = x_higher ? y_sign : 1;
  const long apart = high.exponent - low.exponent;
  Far r;
  r.exponent = high.exponent;
  if (apart > FAR_APART) {
    r.value = high_sign * high.value;
    r.error = high.error + 0x1p-999;
  } else {
    // Each aligned part rounds only below the normal range, by at most 2^-1075.
    const auto k = static_cast<int>(-apart);
    const double value = high_sign * high.value + low_sign * std::ldexp(low.value, k);
    r.value = value;
    if (value == 0 && high.error == 0 && low.error == 0) {
      // Yes, a float compared with zero: two exact numbers (each at least 0.5 in units of its
      // exponent, so aligned exactly) sum to a rounded zero only when they cancel exactly.
      return r;
    }
    r.error = high.error + std::ldexp(low.error, k) + (std::fabs(value) * HALF_ULP + UNDERFLOW);
  }
  return normalised(r);
}

}  // namespace detail

inline Far::Far(long whole) : value(static_cast<double>(whole)) {
  // Whole numbers beyond 2^53 round once.
  error = whole > (1L << 53) || whole < -(1L << 53) ? std::fabs(value) * detail::HALF_ULP : 0;
  detail::normalised(*this);
}

[[gnu::always_inline]] inline Far operator+(const Far& x, const Far& y) {
  return detail::sum(x, y, 1);
}

[[gnu::always_inline]] inline Far operator-(const Far& x, const Far& y) {
  return detail::sum(x, y, -1);
}

[[gnu::always_inline]] inline Far operator-(const Far& x) {
  return {-x.value, x.error, x.exponent};
}

[[gnu::always_inline]] inline Far operator*(const Far& x, const Far& y) {
  if (detail::is_exact_zero(x) || detail::is_exact_zero(y)) {
    return {};
  }
  Far r;
  r.value = x.value * y.value;
  // |x| ey + |y| ex + ex ey, as in Bounded; each product may fall below the normal range.
  const double carried = std::fabs(x.value) * y.error + (std::fabs(y.value) + y.error) * x.error;
  r.error = carried + (std::fabs(r.value) * detail::HALF_ULP + detail::UNDERFLOW);
  r.exponent = x.exponent + y.exponent;
  return detail::normalised(r);
}

[[gnu::always_inline]] inline Far operator*(long whole, const Far& x) {
  return Far{whole} * x;
}

[[gnu::always_inline]] inline Far& operator*=(Far& x, const Far& y) {
  return x = x * y;
}

[[gnu::always_inline]] inline void add_product(Far& sum, const Far& x, const Far& y) {
  sum = sum + x * y;
}
[[gnu::always_inline]] inline void subtract_product(Far& sum, const Far& x, const Far& y) {
  sum = sum - x * y;
}

inline void set_whole(Far& x, long whole) {
  x = Far{whole};
}

// A whole number of any size, truncated to 53 bits (by less than 2^-53 of its mantissa in
// [0.5, 1)); exact within 53 bits.
inline void set_wide(Far& x, mpz_srcptr whole) {
  long exponent = 0;
  x.value = mpz_get_d_2exp(&exponent, whole);
  x.exponent = exponent;
  x.error = mpz_sizeinbase(whole, 2) <= 53 ? 0 : 0x1p-53;
}

// The sign of the value meant, or UNDECIDED, with Bounded's margin for the bound's own roundings.
[[gnu::always_inline]] inline int sign(const Far& x) {
  if (x.error == 0) {
    return (x.value > 0) - (x.value < 0);
  }
  if (std::fabs(x.value) > x.error * (1 + 0x1p-20)) {
    return x.value > 0 ? 1 : -1;
  }
  return UNDECIDED;
}

// x times 10^k for k >= 0, from the powers 10^(2^j) (each truncated once from the exact whole
// number, by less than 2^-53 of its mantissa): at most a few dozen roundings in all.
void scale_by_power_of_ten(Far& x, long k);

}  // namespace cubic::exact
