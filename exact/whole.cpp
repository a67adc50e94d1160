// The powers of ten of the whole numbers, made once and kept.
#include "exact/whole.hpp"

#include <vector>

namespace cubic::exact {

void scale_by_power_of_ten(Whole& x, long k) {
  // Kept up to a bound that holds the halfway points' powers and most scales; beyond it made anew.
  constexpr long KEPT = 512;
  if (k >= KEPT) {
    // The last few of those, as a search asks for the same power again and again.
    struct Large {
      long exponent = -1;
      Whole power;
    };
    static Large large[4];
    static std::size_t next = 0;
    for (const Large& kept : large) {
      if (kept.exponent == k) {
        x *= kept.power;
        return;
      }
    }
    Large& made = large[next];
    next = (next + 1) % 4;
    made.exponent = k;
    mpz_ui_pow_ui(made.power.get_mpz_t(), 10, static_cast<unsigned long>(k));
    x *= made.power;
    return;
  }
  static std::vector<Whole> powers{Whole{1}};
  while (static_cast<long>(powers.size()) <= k) {
    powers.push_back(powers.back() * 10);
  }
  x *= powers[static_cast<std::size_t>(k)];
}

}  // namespace cubic::exact
