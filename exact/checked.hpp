// Whole numbers of 128 bits whose every step is checked: once a step overflows, the number is
// marked as not fitting and every sign from it is UNDECIDED, for the whole-number arithmetic to
// decide. Exact where they fit, so a zero is a zero: they place a rational root on a point.
#pragma once

#include <gmp.h>

#include <array>
#include <cstddef>

#include "exact/bounded.hpp"

namespace cubic::exact {

class Checked {
 public:
#ifdef __SIZEOF_INT128__
  __extension__ using Wide = __int128;
#else
  using Wide = long long;  // no 128-bit numbers: fewer fit, and GMP decides the rest
#endif

  constexpr Checked() = default;
  constexpr Checked(long long whole) : value_(whole) {}  // NOLINT: the formulas' 2, 3, 27

  // A Bounded that is an exact whole number, or one that does not fit.
  static Checked of(Bounded x) {
    Checked result;
    result.fits_ = x.error == 0 && std::fabs(x.value) <= detail::EXACT_LIMIT;
    result.value_ = result.fits_ ? static_cast<Wide>(x.value) : 0;
    return result;
  }

  friend Checked operator+(Checked x, Checked y) {
    Checked r;
    r.fits_ = x.fits_ && y.fits_ && !__builtin_add_overflow(x.value_, y.value_, &r.value_);
    return r;
  }
  friend Checked operator-(Checked x, Checked y) {
    Checked r;
    r.fits_ = x.fits_ && y.fits_ && !__builtin_sub_overflow(x.value_, y.value_, &r.value_);
    return r;
  }
  friend Checked operator*(Checked x, Checked y) {
    Checked r;
    r.fits_ = x.fits_ && y.fits_ && !__builtin_mul_overflow(x.value_, y.value_, &r.value_);
    return r;
  }
  friend Checked operator-(Checked x) {
    return Checked{0} - x;
  }

  friend void subtract_product(Checked& sum, Checked x, Checked y) {
    sum = sum - x * y;
  }
  friend void set_whole(Checked& x, long whole) {
    x = Checked{whole};
  }
  // Taken where it fits a long, which the fractions' products then check.
  friend void set_wide(Checked& x, mpz_srcptr whole) {
    x = Checked{};
    x.fits_ = mpz_fits_slong_p(whole) != 0;
    x.value_ = x.fits_ ? mpz_get_si(whole) : 0;
  }

  // Where it fits, the nearest long double, or near it.
  friend bool to_long_double(Checked x, long double& value) {
    value = static_cast<long double>(x.value_);
    return x.fits_;
  }

  friend int sign(Checked x) {
    return !x.fits_ ? UNDECIDED : (x.value_ > 0) - (x.value_ < 0);
  }

  // x times 10^k for k >= 0.
  friend void scale_by_power_of_ten(Checked& x, long k) {
    static constexpr std::array<Wide, 39> POWERS = [] {
      std::array<Wide, 39> powers{};
      powers[0] = 1;
      for (std::size_t i = 1; i < powers.size(); ++i) {
        // 0 marks a power beyond the type's range (10^38 is the last of 128 bits).
        powers[i] = powers[i - 1] <= LIMIT / 10 ? powers[i - 1] * 10 : 0;
      }
      return powers;
    }();
    Checked power;
    power.fits_ = k < static_cast<long>(POWERS.size()) && POWERS[static_cast<std::size_t>(k)] != 0;
    power.value_ = power.fits_ ? POWERS[static_cast<std::size_t>(k)] : 0;
    x = x * power;
  }

 private:
  // The largest Wide, without numeric_limits, which knows no __int128 in strict C++ mode.
  static constexpr Wide LIMIT = ((Wide{1} << (sizeof(Wide) * 8 - 2)) - 1) * 2 + 1;
  Wide value_ = 0;
  bool fits_ = true;
};

}  // namespace cubic::exact
