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
  [[gnu::noinline]] explicit Far(long whole);
};

// Out of line, and kept so: the far magnitudes are the rare path, and their steps, inlined into
// every formula of every type's comparisons, would grow the program by many kilobytes for a few
// per cent of those lines' time.
[[gnu::noinline]] Far operator+(const Far& x, const Far& y);
[[gnu::noinline]] Far operator-(const Far& x, const Far& y);
[[gnu::noinline]] Far operator*(const Far& x, const Far& y);

inline Far operator-(const Far& x) {
  return {-x.value, x.error, x.exponent};
}

inline Far operator*(long whole, const Far& x) {
  return Far{whole} * x;
}

inline Far& operator*=(Far& x, const Far& y) {
  return x = x * y;
}

inline void add_product(Far& sum, const Far& x, const Far& y) {
  sum = sum + x * y;
}
inline void subtract_product(Far& sum, const Far& x, const Far& y) {
  sum = sum - x * y;
}

// The larger of |value| and error brought into [0.5, 1) by a power of two.
Far& normalised(Far& x);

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
inline int sign(const Far& x) {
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
