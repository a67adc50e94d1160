// GMP's whole numbers, which always decide: the exact arithmetic behind the checked first tries.
#pragma once

#include <gmpxx.h>

namespace cubic::exact {

using Whole = mpz_class;

inline int sign(const Whole& x) {
  return sgn(x);
}

// sum + x y and sum - x y, into sum.
inline void add_product(Whole& sum, const Whole& x, const Whole& y) {
  mpz_addmul(sum.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
}
inline void subtract_product(Whole& sum, const Whole& x, const Whole& y) {
  mpz_submul(sum.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
}

// A mantissa in [0.5, 1) and a power of two apart, as the number may lie beyond any floating type.
inline long double mantissa(const Whole& x, long& exponent) {
  return mpz_get_d_2exp(&exponent, x.get_mpz_t());
}

inline void set_whole(Whole& x, long whole) {
  x = whole;
}
inline void set_wide(Whole& x, mpz_srcptr whole) {
  mpz_set(x.get_mpz_t(), whole);
}

// x times 10^k for k >= 0.
void scale_by_power_of_ten(Whole& x, long k);

}  // namespace cubic::exact
