// The powers of ten of the far-ranging doubles, made once and kept.
#include "exact/far.hpp"

#include <gmp.h>

#include <vector>

namespace cubic::exact {

namespace {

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

void scale_by_power_of_ten(Far& x, long k) {
  for (std::size_t j = 0; k != 0; ++j, k >>= 1) {
    if ((k & 1) != 0) {
      x *= power_of_two_power(j);
    }
  }
}

}  // namespace cubic::exact
