// Rounding a number known only through comparisons to any number of significant digits: a first
// rounding to seven at most, numbered in 64 bits, then the digits asked, numbered in GMP's whole
// numbers.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>

#include "exact/rounding.hpp"
#include "exact/whole.hpp"
#include "numbers/number_format.hpp"

namespace cubic::exact {

namespace detail {

// d * 10^(exponent - (digits - 1)), with the sign, as a GMP float of `bits` bits: where Newton's
// steps start from a rounding to `digits` digits.
inline mpf_class float_of(bool negative, const Whole& d, long exponent, int digits,
                          unsigned long bits) {
  mpf_class v(d, bits);
  mpf_class power(10, bits);
  const long shift = exponent - (digits - 1);
  mpf_pow_ui(power.get_mpf_t(), power.get_mpf_t(),
             static_cast<unsigned long>(shift >= 0 ? shift : -shift));
  if (shift >= 0) {
    v *= power;
  } else {
    v /= power;
  }
  return negative ? mpf_class(-v) : v;
}

// The number, at `wide` digits, of the value that estimate(start, bits) puts nearest the value
// when started from d at p digits, `exponent` the power of ten of d's first digit; false when
// the estimate is zero or of the other sign. About twenty digits beyond those asked (64 bits)
// leave the estimate's own error well below a unit of their last place, so that the number is
// the value's rounding unless the value lies beside a halfway point. The digits come by one
// product with a power of ten, not by a conversion to decimal text and back, which costs
// several: the estimate lies beside d, so its first digit's power is `exponent` or a neighbour.
template <typename Estimate>
bool estimated_number(Estimate&& estimate, bool negative, const Whole& d, long exponent, int p,
                      const Numbering<Whole>& wide, Whole& number) {
  const unsigned long bits = static_cast<unsigned long>(wide.digits) * 10 / 3 + 64;
  mpf_class magnitude = estimate(float_of(negative, d, exponent, p, bits), bits);
  if (sgn(magnitude) == 0 || (sgn(magnitude) < 0) != negative) {
    return false;
  }
  magnitude = abs(magnitude);
  const Whole upper = 10 * wide.first;
  Whole digits;
  Whole power;
  for (const long offset : {0, -1, 1}) {
    long first = exponent + offset;
    // digits = |estimate| * 10^(wide.digits - 1 - first), rounded to a whole number.
    const long k = wide.digits - 1 - first;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(k >= 0 ? k : -k));
    mpf_class scaled(power, bits + 64);
    if (k >= 0) {
      scaled *= magnitude;
    } else {
      scaled = magnitude / scaled;
    }
    scaled += 0.5;
    mpz_set_f(digits.get_mpz_t(), scaled.get_mpf_t());
    if (digits == upper) {
      digits = wide.first;  // rounded up to the next power of ten
      ++first;
    }
    if (digits >= wide.first && digits < upper) {
      number = wide.number(digits, first);
      return true;
    }
  }
  return false;
}

// Whether the value's rounding is `number` or one of its few nearest neighbours, and then which
// (into number, with the sign at its upper halfway point in high_sign): it is n when above(n - 1)
// > 0 and above(n) <= 0, above being as in first_not_above. A good estimate takes two
// comparisons; one beside a halfway point three. Further away the estimate is taken as having
// failed (Newton's steps led towards another root, or converged slowly beside a close one), and
// false says so after a few comparisons more.
template <typename Above>
bool settle_nearby(Above&& above, Whole& number, int& high_sign) {
  constexpr int NEIGHBOURS = 3;
  int s = above(number);
  if (s > 0) {
    for (int k = 0; k < NEIGHBOURS; ++k) {
      ++number;
      s = above(number);
      if (s <= 0) {
        high_sign = s;
        return true;
      }
    }
    return false;
  }
  high_sign = s;
  for (int k = 0; k < NEIGHBOURS; ++k) {
    const Whole below = number - 1;
    s = above(below);
    if (s > 0) {
      return true;
    }
    number = below;
    high_sign = s;
  }
  return false;
}

// The number at `digits` digits of the value's rounding, from its rounding d at p digits, by
// stages of twice as many digits each. A rounding V to p digits, before any tie is broken, has
// |value| in (V - u/2, V + u/2], u its last digit's unit; as values of q > p digits those two
// ends are exact, H(low) < V - u/2 for the value just below the lower end, and H(high) > V + u/2
// for the upper end, and the search at q digits starts where Newton's steps from V put the
// value. Doubling keeps each stage's search short even where Newton's steps from too few digits
// would land on a neighbouring root; it is the way on where a single estimate fails.
template <typename Compare, typename Estimate>
Whole round_by_stages(Compare&& compare, Estimate&& estimate, bool negative, Whole value_d,
                      long exponent, int p, int digits, int& high_sign) {
  Whole odd;
  for (;;) {
    const int q = 2 * p < digits ? 2 * p : digits;
    const Numbering<Whole> wide(q);
    Whole scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(q - p - 1));
    const Whole middle = value_d * 10 * scale;  // V with q digits
    const Whole half = 5 * scale;               // u / 2 in those units
    // V - u/2 has p + 1 significant digits; for V = 10^(p-1) it lies in the decade below.
    Whole lower = middle - half;
    long lower_exponent = exponent;
    if (lower < wide.first) {
      lower = lower * 10;
      --lower_exponent;
    }
    const Whole lowest = wide.number(lower, lower_exponent) - 1;
    const Whole highest = wide.number(middle + half, exponent);
    auto above = [&](const Whole& n) {
      const int s = compare(wide.halfway_above(n, negative, odd));
      return negative ? -s : s;
    };
    Whole start = wide.number(middle, exponent);
    Whole candidate;
    if (estimated_number(estimate, negative, value_d, exponent, p, wide, candidate) &&
        candidate > lowest && candidate <= highest) {
      start = candidate;
    }
    const Whole result = first_not_above(above, start, lowest, highest, high_sign);
    if (q == digits) {
      return result;
    }
    wide.value(result, value_d, exponent);
    p = q;
  }
}

}  // namespace detail

// The value rounded once to `digits` significant digits (1 to 10000), as round_to_seven_digits
// rounds to seven. Beyond seven, estimate(start, bits) is asked where the value lies, given its
// rounding to seven digits and the precision wanted, and the exact comparisons at the two
// halfway points around the estimate's rounding decide; only where those show `tries`
// estimates in turn wrong (an estimate may differ from the one before it, as one from other
// values does from Newton's steps) do stages of ever more digits find the rounding. So every
// digit comes from the exact comparisons, never from an estimate, which only says where they
// are made.
template <typename Compare, typename Estimate>
PrintedNumber round_to_digits(Compare&& compare, double approximation, long shift, int digits,
                              Estimate&& estimate, int tries = 1) {
  PrintedNumber printed;
  const int sign = compare(Halfway{});
  if (sign == 0) {
    return printed;
  }
  const bool negative = sign < 0;
  const int first_digits = digits < 7 ? digits : 7;
  const detail::Numbering<std::int64_t> numbering(first_digits);
  int high_sign = 0;
  std::int64_t number =
      detail::round_in_64_bits(compare, negative, approximation, shift, numbering, high_sign);
  std::int64_t d = 0;
  long exponent = 0;
  numbering.value(number, d, exponent);
  if (digits <= 7) {
    if (high_sign == 0 && d % 2 == 1) {
      numbering.value(++number, d, exponent);  // exactly halfway: to the even neighbour above
    }
    printed.set(negative, exponent, std::to_string(d));
    return printed;
  }
  const Whole seven(static_cast<long>(d));
  const detail::Numbering<Whole> wide(digits);
  Whole odd;
  auto above = [&](const Whole& n) {
    const int s = compare(wide.halfway_above(n, negative, odd));
    return negative ? -s : s;
  };
  Whole result;
  bool settled = false;
  for (int k = 0; k < tries && !settled; ++k) {
    settled = detail::estimated_number(estimate, negative, seven, exponent, 7, wide, result) &&
              detail::settle_nearby(above, result, high_sign);
  }
  if (!settled) {
    result =
        detail::round_by_stages(compare, estimate, negative, seven, exponent, 7, digits, high_sign);
  }
  Whole value_d;
  wide.value(result, value_d, exponent);
  if (high_sign == 0 && mpz_odd_p(value_d.get_mpz_t())) {
    wide.value(result + 1, value_d, exponent);  // exactly halfway: to the even neighbour above
  }
  printed.set(negative, exponent, value_d.get_str());
  return printed;
}

}  // namespace cubic::exact
