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

inline void set_whole(Whole& x, long whole) {
  x = whole;
}

// x times 10^k for k >= 0.
void scale_by_power_of_ten(Whole& x, long k);

}  // namespace cubic::exact
