// The far-ranging doubles' steps, and their powers of ten, made once and kept.
#include "exact/far.hpp"

#include <gmp.h>

#include <cmath>
#include <vector>

namespace cubic::exact {

using detail::HALF_ULP;
using detail::UNDERFLOW;

namespace {

bool is_exact_zero(const Far& x) {
  return x.value == 0 && x.error == 0;
}

// Beyond this difference of exponents the smaller addend (below 2 in units of its own exponent)
// is taken up by the bound whole: 2 * 2^-1000 stays a normal double.
constexpr long FAR_APART = 1000;

Far sum(const Far& x, const Far& y, double y_sign) {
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

// 10^(2^j), each from the exact whole number, made as far as asked (10^(2^15) covers the
// coefficients' and the roots' powers, a few tens of thousands).
const Far& power_of_two_power(std::size_t j) {
  static std::vector<Far> powers;
  if (powers.size() <= j) {
    mpz_t power;
    mpz_init(power);
    while (powers.size() <= j) {
      mpz_ui_pow_ui(power, 10, 1UL << powers.size());
      Far p;
      set_wide(p, power);
      powers.push_back(p);
    }
    mpz_clear(power);
  }
  return powers[j];
}

}  // namespace

// The larger of |value| and error into [0.5, 1). Scaling down (by 2 or 4: sums and products of
// numbers below 1 stay below 4) can round only a part below 2^-1020, by at most 2^-1075, which
// the bound then takes up; scaling up is exact.
Far& normalised(Far& x) {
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

Far::Far(long whole) : value(static_cast<double>(whole)) {
  // Whole numbers beyond 2^53 round once (a long of 32 bits never does).
  constexpr long long EXACT = 1LL << 53;
  const long long wide = whole;
  error = wide > EXACT || wide < -EXACT ? std::fabs(value) * HALF_ULP : 0;
  normalised(*this);
}

Far operator+(const Far& x, const Far& y) {
  return sum(x, y, 1);
}

Far operator-(const Far& x, const Far& y) {
  return sum(x, y, -1);
}

Far operator*(const Far& x, const Far& y) {
  if (is_exact_zero(x) || is_exact_zero(y)) {
    return {};
  }
  Far r;
  r.value = x.value * y.value;
  // |x| ey + |y| ex + ex ey, as in Bounded; each product may fall below the normal range.
  const double carried = std::fabs(x.value) * y.error + (std::fabs(y.value) + y.error) * x.error;
  r.error = carried + (std::fabs(r.value) * HALF_ULP + UNDERFLOW);
  r.exponent = x.exponent + y.exponent;
  return normalised(r);
}

void scale_by_power_of_ten(Far& x, long k) {
  for (std::size_t j = 0; k != 0; ++j, k >>= 1) {
    if ((k & 1) != 0) {
      x *= power_of_two_power(j);
    }
  }
}

}  // namespace cubic::exact
