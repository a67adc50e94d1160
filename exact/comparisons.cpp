// The comparisons' set-up: the coefficients' digits read once, for both number types.
#include "exact/comparisons.hpp"

#include <cmath>

#include "exact/approximate.hpp"

namespace cubic::exact {

void Comparisons::set(const std::array<DecimalNumber, 4>& coefficients) {
  // The power of ten of the lowest non-zero digit of all four: every coefficient times its inverse
  // is whole, and the smallest such factor keeps the numbers short.
  bool any = false;
  for (std::size_t i = 0; i < 4; ++i) {
    digits_[i] = significant_digits(coefficients[i]);
    if (digits_[i].count != 0) {
      lowest_ = any && lowest_ < digits_[i].scale ? lowest_ : digits_[i].scale;
      any = true;
    }
  }
  doubles_.set(digits_, lowest_);
  wholes_set_ = false;
}

Equation<Whole>& Comparisons::wholes() {
  if (!wholes_set_) {
    wholes_.set(digits_, lowest_);
    wholes_set_ = true;
  }
  return wholes_;
}

std::array<long double, 4> Comparisons::approximations() const {
  if (doubles_.usable()) {
    return doubles_.values();
  }
  return {rough_value(digits_[0]), rough_value(digits_[1]), rough_value(digits_[2]),
          rough_value(digits_[3])};
}

std::array<double, 2> Comparisons::repeated_root_guesses() {
  std::array<double, 2> guesses{};
  if (!doubles_.repeated_root_guesses(guesses)) {
    wholes().repeated_root_guesses(guesses);
  }
  return guesses;
}

double Comparisons::imaginary_part(double root, double real_part, double guess) {
  long double ratio = 0;
  if (!doubles_.discriminant_ratio(ratio)) {
    wholes().discriminant_sign();
    wholes_.discriminant_ratio(ratio);
  }
  const long double distance = static_cast<long double>(root) - real_part;
  long double square = static_cast<long double>(guess) * guess;
  for (int step = 0; step < 3; ++step) {
    const long double m = distance * distance + square;
    square = ratio / (m * m);
  }
  return square > 0 && std::isfinite(square) ? static_cast<double>(std::sqrt(square)) : guess;
}

}  // namespace cubic::exact
