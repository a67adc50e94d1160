// The significant digits of a decimal record.
#include "exact/digits.hpp"

#include <algorithm>

namespace cubic::exact {

namespace {

constexpr std::size_t LEADING = 19;  // 10^19 < 2^64

}  // namespace

SignificantDigits significant_digits(const DecimalNumber& number) {
  SignificantDigits s;
  s.negative = number.negative;
  std::string_view whole = number.whole;
  std::string_view fraction = number.fraction;
  // Leading zeros, then trailing ones, of the digits as one run across the point.
  const std::size_t first_whole = whole.find_first_not_of('0');
  if (first_whole == std::string_view::npos) {
    whole = {};
    const std::size_t first_fraction = fraction.find_first_not_of('0');
    if (first_fraction == std::string_view::npos) {
      return s;  // zero
    }
    fraction.remove_prefix(first_fraction);
  } else {
    whole.remove_prefix(first_whole);
  }
  long scale = number.exponent - static_cast<long>(number.fraction.size());
  const std::size_t last_fraction = fraction.find_last_not_of('0');
  if (last_fraction == std::string_view::npos) {
    scale += static_cast<long>(fraction.size());
    fraction = {};
    const std::size_t last_whole = whole.find_last_not_of('0');
    scale += static_cast<long>(whole.size() - 1 - last_whole);
    whole = whole.substr(0, last_whole + 1);
  } else {
    scale += static_cast<long>(fraction.size() - 1 - last_fraction);
    fraction = fraction.substr(0, last_fraction + 1);
  }
  s.whole = whole;
  s.fraction = fraction;
  s.count = whole.size() + fraction.size();
  s.scale = scale;
  // The whole part's digits, then the fraction's, up to LEADING of them: each loop with one bound.
  const std::size_t from_whole = std::min(whole.size(), LEADING);
  const std::size_t from_fraction = std::min(fraction.size(), LEADING - from_whole);
  for (std::size_t i = 0; i < from_whole; ++i) {
    s.leading = s.leading * 10 + static_cast<std::uint64_t>(whole[i] - '0');
  }
  for (std::size_t i = 0; i < from_fraction; ++i) {
    s.leading = s.leading * 10 + static_cast<std::uint64_t>(fraction[i] - '0');
  }
  return s;
}

}  // namespace cubic::exact
