#include "plot/scale.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace cubic::plot::detail {
namespace {

// Multiples of a step beyond this many may be out of the exact range of a double's integers;
// their texts would be far too long anyway.
constexpr double MULTIPLE_LIMIT = 1e15;

std::string fixed_text(const std::string& digits, bool negative, int exponent) {
  std::string text = negative ? "-" : "";
  if (exponent >= 0) {
    return text + digits + std::string(static_cast<std::size_t>(exponent), '0');
  }
  const auto decimals = static_cast<std::size_t>(-exponent);
  std::string padded =
      digits.size() <= decimals ? std::string(decimals + 1 - digits.size(), '0') + digits : digits;
  std::string whole = padded.substr(0, padded.size() - decimals);
  std::string fraction = padded.substr(padded.size() - decimals);
  while (!fraction.empty() && fraction.back() == '0') {
    fraction.pop_back();
  }
  return text + whole + (fraction.empty() ? "" : "." + fraction);
}

std::string scientific_text(std::string digits, bool negative, int exponent) {
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  const int power = exponent + static_cast<int>(digits.size()) - 1;
  std::string text = negative ? "-" : "";
  text += digits.substr(0, 1);
  if (digits.size() > 1) {
    text += "." + digits.substr(1);
  }
  const int magnitude = std::abs(power);
  return text + (power < 0 ? "e-" : "e+") + (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
}

std::optional<double> parse(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

struct End {
  double value;
  std::string fixed;
  std::string scientific;
};

// The end of a range at multiple k of the step `mantissa` * 10^exponent, moved outward by one
// step while its decimal lies on the wrong side of `bound` (the quotient that chose k was
// rounded).
std::optional<End> end_at(double k, int mantissa, int exponent, double bound, int outward) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!(std::abs(k) * mantissa < MULTIPLE_LIMIT)) {
      return std::nullopt;
    }
    const long long n = static_cast<long long>(k) * mantissa;
    const bool negative = n < 0;
    const std::string digits = std::to_string(negative ? -static_cast<unsigned long long>(n)
                                                       : static_cast<unsigned long long>(n));
    End end{0, n == 0 ? "0" : fixed_text(digits, negative, exponent),
            n == 0 ? "0" : scientific_text(digits, negative, exponent)};
    const auto value = parse(end.scientific);
    if (!value) {
      return std::nullopt;
    }
    end.value = *value;
    if ((outward < 0 && end.value <= bound) || (outward > 0 && end.value >= bound)) {
      return end;
    }
    k += outward;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Scale> rounded_scale(double low, double high) {
  if (!(low < high) || !std::isfinite(high - low)) {
    return std::nullopt;
  }
  const double target = (high - low) / 10;
  // Steps finer than a 10^-15 part of the ends would need texts far beyond LABEL_ROOM.
  const double magnitude = std::max(std::abs(low), std::abs(high));
  const double finest =
      std::max({std::floor(std::log10(target)), std::floor(std::log10(magnitude)) - 16,
                double{std::numeric_limits<double>::min_exponent10}});
  int exponent = static_cast<int>(finest);
  for (; exponent <= std::numeric_limits<double>::max_exponent10; ++exponent) {
    for (const int mantissa : {1, 2, 5}) {
      const auto step = parse(std::to_string(mantissa) + "e" + std::to_string(exponent));
      if (!step || *step < target) {
        continue;
      }
      const auto bottom = end_at(std::floor(low / *step), mantissa, exponent, low, -1);
      const auto top = end_at(std::ceil(high / *step), mantissa, exponent, high, 1);
      if (!bottom || !top || !std::isfinite(top->value - bottom->value)) {
        continue;
      }
      // Both ends in one notation: fixed while it fits and the ends stay below 10^7, the
      // magnitude from which a printed root is in scientific notation too.
      const bool fixed = bottom->fixed.size() <= LABEL_ROOM && top->fixed.size() <= LABEL_ROOM &&
                         std::max(std::abs(bottom->value), std::abs(top->value)) < 1e7;
      if (fixed) {
        return Scale{bottom->value, top->value, bottom->fixed, top->fixed};
      }
      if (bottom->scientific.size() <= LABEL_ROOM && top->scientific.size() <= LABEL_ROOM) {
        return Scale{bottom->value, top->value, bottom->scientific, top->scientific};
      }
    }
  }
  return std::nullopt;
}

}  // namespace cubic::plot::detail
