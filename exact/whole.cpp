// The powers of ten of the whole numbers, made once and kept.
#include "exact/whole.hpp"

#include <vector>

namespace cubic::exact {

void scale_by_power_of_ten(Whole& x, long k) {
  // Kept up to a bound that holds the halfway points' powers and most scales; beyond it made anew.
  constexpr long KEPT = 512;
  if (k >= KEPT) {
    Whole power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(k));
    x *= power;
    return;
  }
  static std::vector<Whole> powers{Whole{1}};
  while (static_cast<long>(powers.size()) <= k) {
    powers.push_back(powers.back() * 10);
  }
  x *= powers[static_cast<std::size_t>(k)];
}

}  // namespace cubic::exact
