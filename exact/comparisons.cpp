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
  far_set_ = false;
  wholes_set_ = false;
}

bool Comparisons::positive_discriminant() {
  // The doubles' sign is kept from the first asking; where it is UNDECIDED, the way beyond them
  // has decided it for this equation.
  const int known = doubles_.discriminant_sign();
  return known == 1 || (known == UNDECIDED && three_real_roots_);
}

Equation<Far>& Comparisons::far() {
  if (!far_set_) {
    far_.set(digits_, lowest_);
    far_set_ = true;
    if (positive_discriminant()) {
      far_.set_positive_discriminant();
    }
  }
  return far_;
}

Equation<Whole>& Comparisons::wholes() {
  if (!wholes_set_) {
    wholes_.set(digits_, lowest_);
    wholes_set_ = true;
    if (positive_discriminant()) {
      wholes_.set_positive_discriminant();
    }
  }
  return wholes_;
}

int Comparisons::discriminant_sign_beyond_doubles() {
  three_real_roots_ = false;
  int s = doubles_.usable() ? UNDECIDED : far().discriminant_sign();
  if (s == UNDECIDED) {
    s = wholes().discriminant_sign();
    if (!doubles_.usable()) {
      far_.take_discriminant(wholes_.discriminant());
    }
  }
  if (s == 1) {
    three_real_roots_ = true;
    if (far_set_) {
      far_.set_positive_discriminant();
    }
    if (wholes_set_) {
      wholes_.set_positive_discriminant();
    }
  }
  return s;
}

int Comparisons::compare_root_beyond_seven_digits(int index, const Halfway& x) {
  const int interval = doubles_.interval_of_wide(x);
  if (interval >= 0 && interval != index) {
    return interval < index ? 1 : -1;
  }
  if (interval == index) {
    return decide([&](auto& equation) { return equation.compare_root_in_its_interval(index, x); });
  }
  return decide([&](auto& equation) { return equation.compare_root(index, x); });
}

std::array<long double, 4> Comparisons::approximations() {
  shift_ = 0;
  if (doubles_.usable()) {
    return doubles_.values();
  }
  // With x = 10^t y the coefficient of y^k gains 10^(kt): t from the ratio of the last non-zero
  // coefficient to the first, the geometric mean of the roots' magnitudes, then all four divided
  // by the largest's power of ten.
  std::array<long, 4> power{};
  long highest = 0;
  long lowest = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    power[i] = leading_power(digits_[i]);
    if (digits_[i].count != 0) {
      highest = i == 0 || power[i] > highest ? power[i] : highest;
      lowest = i == 0 || power[i] < lowest ? power[i] : lowest;
    }
  }
  // Only where the coefficients' spread passes what a long double holds (its range is about
  // 10^+-4900; each is divided by the largest's power of ten below).
  constexpr long LONG_DOUBLE_SPREAD = 4800;
  for (std::size_t i = 3; i > 0 && highest - lowest > LONG_DOUBLE_SPREAD; --i) {
    if (digits_[i].count != 0) {
      const long spread = power[i] - power[0];
      const long degree = static_cast<long>(i);
      shift_ = (spread >= 0 ? spread + degree / 2 : spread - degree / 2) / degree;
      break;
    }
  }
  long top = 0;
  bool any = false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (digits_[i].count != 0) {
      const long scaled = power[i] + static_cast<long>(3 - i) * shift_;
      top = any && top > scaled ? top : scaled;
      any = true;
    }
  }
  std::array<long double, 4> values{};
  for (std::size_t i = 0; i < 4; ++i) {
    values[i] = digits_[i].count == 0
                    ? 0
                    : rough_value(digits_[i], static_cast<long>(3 - i) * shift_ - top);
  }
  return values;
}

std::array<double, 2> Comparisons::repeated_root_guesses() {
  std::array<double, 2> guesses{};
  if (!doubles_.repeated_root_guesses(guesses) &&
      (doubles_.usable() || !far().repeated_root_guesses(guesses))) {
    wholes().repeated_root_guesses(guesses);
  }
  return guesses;
}

double Comparisons::imaginary_part(double root, double real_part, double guess, long& shift) {
  shift = shift_;
  if (shift_ != 0) {
    return guess;  // the discriminant's ratio is of the equation in x, the guesses in y
  }
  long double ratio = 0;
  if (!doubles_.discriminant_ratio(ratio) &&
      (doubles_.usable() || (far().discriminant_sign(), !far_.discriminant_ratio(ratio)))) {
    wholes().discriminant_sign();
    wholes_.discriminant_ratio(ratio);
  }
  const long double distance = static_cast<long double>(root) - real_part;
  long double square = static_cast<long double>(guess) * guess;
  for (int step = 0; step < 3; ++step) {
    const long double m = distance * distance + square;
    const long double next = ratio / (m * m);
    // Steps that change the square by less than 2^-40 of it leave the start as it is.
    const bool settled = std::fabs(next - square) <= std::fabs(next) * 0x1p-40L;
    square = next;
    if (settled) {
      break;
    }
  }
  if (!(square > 0) || !std::isfinite(square)) {
    return guess;
  }
  // In long double, whose range reaches far below a double's, then as a double and a power of
  // ten so that a part such as 1e-400 keeps its digits.
  const long double part = std::sqrt(square);
  if (part >= 0x1p-1000L) {
    return static_cast<double>(part);
  }
  shift = static_cast<long>(std::floor(std::log10(part)));
  return static_cast<double>(part / std::pow(10.0L, static_cast<long double>(shift)));
}

}  // namespace cubic::exact
