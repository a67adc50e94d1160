// Rounding a number known only through comparisons to seven significant digits.
#pragma once

#include <cstdint>

namespace cubic::exact {

// A point at which a value is compared: (negative ? -1 : 1) * odd * 10^power / 2, the point
// halfway between two neighbouring seven-digit values; zero when odd is 0.
struct Halfway {
  bool negative = false;
  std::uint32_t odd = 0;
  long power = 0;
};

// A value rounded to seven significant digits: (negative ? -1 : 1) * digits * 10^(exponent - 6)
// with digits in [10^6, 10^7), or zero when digits is 0.
struct SevenDigits {
  bool negative = false;
  std::uint32_t digits = 0;
  long exponent = 0;
};

namespace detail {

// The positive seven-digit values in ascending order, numbered: digits * 10^(exponent - 6) is
// number exponent * 9'000'000 + digits - 10^6. 64 bits, as the exponents reach a few hundred.
inline constexpr std::int64_t VALUES_A_DECADE = 9'000'000;
inline constexpr std::int64_t FIRST_DIGITS = 1'000'000;

// How root number `index` (from 0, in ascending order) compares with a point x, from Sturm's count
// of the roots in (-infinity, x], `up_to`, and whether x is a root itself: -1 below x, 0 at x, 1
// above it.
inline int root_beside(int index, int up_to, bool on_root) {
  const int below = on_root ? up_to - 1 : up_to;
  if (index < below) {
    return -1;
  }
  return on_root && index == below ? 0 : 1;
}

inline SevenDigits numbered(std::int64_t number) {
  std::int64_t exponent = number / VALUES_A_DECADE;
  std::int64_t rest = number % VALUES_A_DECADE;
  if (rest < 0) {
    rest += VALUES_A_DECADE;
    --exponent;
  }
  return {false, static_cast<std::uint32_t>(rest + FIRST_DIGITS), static_cast<long>(exponent)};
}

inline std::int64_t number_of(std::uint32_t digits, long exponent) {
  return static_cast<std::int64_t>(exponent) * VALUES_A_DECADE + digits - FIRST_DIGITS;
}

// The point halfway between value `number` and the next one above it: (2 digits + 1) *
// 10^(exponent - 6) / 2, also from 9999999 to the next power of ten.
inline Halfway halfway_above(std::int64_t number, bool negative) {
  const SevenDigits value = numbered(number);
  return {negative, 2 * value.digits + 1, value.exponent - 6};
}

// 10^k for k in [-POWERS, POWERS], in long double, close to a few units of its last place (not
// exact): for the approximations where searches start.
inline constexpr long POWERS = 340;
long double power_of_ten(long k);

// The number of the seven-digit value nearest to a positive finite approximation; 0 (the value 1)
// for anything else, from where the search below still finds the value, only later.
std::int64_t number_near(double approximation);

// Bounds that only keep the search's numbers within 64 bits: a root's magnitude is bounded by its
// coefficients' digits and powers of ten, each well within 10^+-(2 * 10^9), while these reach
// 10^+-(2^61 / VALUES_A_DECADE), some 2.5 * 10^11. Every root lies strictly between them, so that
// each side of the search always finds a point on its own side of the value.
inline constexpr std::int64_t HIGHEST_NUMBER = std::int64_t{1} << 61;
inline constexpr std::int64_t LOWEST_NUMBER = -HIGHEST_NUMBER;

}  // namespace detail

// The value rounded once to seven significant digits, a value exactly halfway to the one with the
// even last digit. compare(point) gives the sign of value - point, exactly; `approximation` only
// says where the search starts: a good one takes two comparisons, a poor one a few more (the
// search gallops from it, then halves), so the result never depends on it.
template <typename Compare>
SevenDigits round_to_seven_digits(Compare&& compare, double approximation) {
  const int sign = compare(Halfway{});
  if (sign == 0) {
    return {};
  }
  const bool negative = sign < 0;
  // The sign of |value| - H(number), H being the halfway point above `number`; non-increasing in
  // number. Wanted: the first number at which it is not positive.
  auto above = [&](std::int64_t number) {
    const int s = compare(detail::halfway_above(number, negative));
    return negative ? -s : s;
  };
  const std::int64_t start =
      detail::number_near(approximation < 0 ? -approximation : approximation);
  std::int64_t low = 0;   // above(low) > 0
  std::int64_t high = 0;  // above(high) <= 0, its sign in high_sign
  int high_sign = 0;
  const int at_start = above(start);
  std::int64_t step = 1;
  if (at_start > 0) {
    low = start;
    for (;;) {
      high = start + step < detail::HIGHEST_NUMBER ? start + step : detail::HIGHEST_NUMBER;
      high_sign = above(high);
      if (high_sign <= 0 || high == detail::HIGHEST_NUMBER) {
        break;
      }
      low = high;
      step *= 2;
    }
  } else {
    high = start;
    high_sign = at_start;
    for (;;) {
      low = start - step > detail::LOWEST_NUMBER ? start - step : detail::LOWEST_NUMBER;
      const int s = above(low);
      if (s > 0 || low == detail::LOWEST_NUMBER) {
        break;
      }
      high = low;
      high_sign = s;
      step *= 2;
    }
  }
  while (high - low > 1) {
    const std::int64_t middle = low + (high - low) / 2;
    const int s = above(middle);
    if (s > 0) {
      low = middle;
    } else {
      high = middle;
      high_sign = s;
    }
  }
  SevenDigits result = detail::numbered(high);
  if (high_sign == 0 && result.digits % 2 == 1) {
    result = detail::numbered(high + 1);  // exactly halfway: to the even neighbour above
  }
  result.negative = negative;
  return result;
}

}  // namespace cubic::exact
