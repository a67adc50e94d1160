// The ends of an axis's range as short decimals, and their texts as labels.
#include "plot/scale.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace cubic::plot::detail {
namespace {

// Multiples of a step beyond this many may be out of the exact range of a double's integers;
// their texts would be far too long anyway.
constexpr double MULTIPLE_LIMIT = 1e15;

// The powers of ten that a double holds exactly (5^22 < 2^53 <= 5^23).
constexpr double EXACT_POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int EXACT_POWER_LIMIT = 22;

// The double nearest to n * 10^exponent, n below 2^53 in magnitude, or NO_VALUE when that is not
// finite or underflows. A range's ends are placed by their decimals, and each is worked out for
// every candidate step of every picture, so the common case is one rounded operation on two exact
// doubles, which is the nearest double itself; the rest is read from its text.
// A NaN, which no decimal is, tells that there is none: an optional's flag, stored beside its
// value and read back with it as one wider load, kept the search waiting on every step tried.
constexpr double NO_VALUE = std::numeric_limits<double>::quiet_NaN();

// The rare rest, out of line so that the common case inlines where it is asked for.
[[gnu::noinline]] double decimal_value_by_text(long long n, int exponent) {
  char text[48];  // at most 20 characters of n, the 'e' and 4 of the exponent
  char* end = std::to_chars(text, text + 24, n).ptr;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, exponent).ptr;
  double value = 0;
  const auto [last, error] = std::from_chars(text, end, value);
  if (error != std::errc() || last != end || !std::isfinite(value)) {
    return NO_VALUE;
  }
  return value;
}

double decimal_value(long long n, int exponent) {
  if (n == 0) {
    return 0.0;
  }
  const auto whole = static_cast<double>(n);
  if (exponent >= 0 && exponent <= EXACT_POWER_LIMIT) {
    return whole * EXACT_POWERS[exponent];
  }
  if (exponent < 0 && exponent >= -EXACT_POWER_LIMIT) {
    return whole / EXACT_POWERS[-exponent];
  }
  return decimal_value_by_text(n, exponent);
}

// The steps 1, 2 and 5 times 10^exponent for the exponents whose powers a double holds exactly,
// each the double that decimal_value gives for it, worked out once: the search for a range's step
// tries several, and a quotient for each would be the slowest part of it.
constexpr int STEP_MANTISSAS[] = {1, 2, 5};
constexpr auto STEPS = [] {
  std::array<std::array<double, 3>, 2 * EXACT_POWER_LIMIT + 1> steps{};
  for (int exponent = -EXACT_POWER_LIMIT; exponent <= EXACT_POWER_LIMIT; ++exponent) {
    for (std::size_t m = 0; m < 3; ++m) {
      const auto whole = static_cast<double>(STEP_MANTISSAS[m]);
      steps[static_cast<std::size_t>(exponent + EXACT_POWER_LIMIT)][m] =
          exponent >= 0 ? whole * EXACT_POWERS[exponent] : whole / EXACT_POWERS[-exponent];
    }
  }
  return steps;
}();

double step_value(std::size_t m, int exponent) {
  if (exponent >= -EXACT_POWER_LIMIT && exponent <= EXACT_POWER_LIMIT) {
    return STEPS[static_cast<std::size_t>(exponent + EXACT_POWER_LIMIT)][m];
  }
  return decimal_value(STEP_MANTISSAS[m], exponent);
}

// The decimal digits of a multiple's magnitude with its trailing zeros moved into the power of
// ten, so that digits * 10^exponent is the same number.
struct Digits {
  char text[24];
  int size;
  int exponent;
};

Digits digits_of(unsigned long long magnitude, int exponent) {
  Digits digits{};
  digits.size =
      static_cast<int>(std::to_chars(digits.text, digits.text + 24, magnitude).ptr - digits.text);
  digits.exponent = exponent;
  while (digits.size > 1 && digits.text[digits.size - 1] == '0') {
    --digits.size;
    ++digits.exponent;
  }
  return digits;
}

// A text no longer than LABEL_ROOM, built in place; one that would be longer is kept as too
// long, since a range's end is only ever shown in a text that fits.
class Label {
 public:
  void add(char byte) { add(std::string_view(&byte, 1)); }
  void add(std::string_view bytes) {
    if (!fits() || bytes.size() > LABEL_ROOM - size_) {
      size_ = LABEL_ROOM + 1;
      return;
    }
    std::memcpy(text_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void add_zeros(int count) {
    for (int k = 0; k < count && fits(); ++k) {
      add('0');
    }
  }
  bool fits() const { return size_ <= LABEL_ROOM; }
  std::string_view text() const { return {text_, size_}; }
  void set(ScaleText& text) const { text.assign(text_, size_); }

 private:
  char text_[LABEL_ROOM]{};
  std::size_t size_ = 0;
};

// 0.0002, -1500: no exponent, and no trailing zeros behind the point.
Label fixed_text(const Digits& digits, bool negative) {
  Label text;
  if (negative) {
    text.add('-');
  }
  const std::string_view all(digits.text, static_cast<std::size_t>(digits.size));
  if (digits.exponent >= 0) {
    text.add(all);
    text.add_zeros(digits.exponent);
    return text;
  }
  const int decimals = -digits.exponent;
  if (digits.size > decimals) {
    const auto whole = static_cast<std::size_t>(digits.size - decimals);
    text.add(all.substr(0, whole));
    text.add('.');
    text.add(all.substr(whole));
  } else {
    text.add("0.");
    text.add_zeros(decimals - digits.size);
    text.add(all);
  }
  return text;
}

// 2e-04, -1.5e+09: one digit before the point, none trailing behind it, and an exponent of at
// least two digits.
Label scientific_text(const Digits& digits, bool negative) {
  Label text;
  if (negative) {
    text.add('-');
  }
  text.add(digits.text[0]);
  if (digits.size > 1) {
    text.add('.');
    text.add(std::string_view(digits.text + 1, static_cast<std::size_t>(digits.size - 1)));
  }
  const int power = digits.exponent + digits.size - 1;
  const int magnitude = std::abs(power);
  text.add(power < 0 ? "e-" : "e+");
  if (magnitude < 10) {
    text.add('0');
  }
  char number[8];
  const char* end = std::to_chars(number, number + sizeof number, magnitude).ptr;
  text.add(std::string_view(number, static_cast<std::size_t>(end - number)));
  return text;
}

// n * 10^exponent, the double nearest to it and its texts, each made only when it is asked for.
struct End {
  double value;
  long long n;
  int exponent;

  Label text(Label (*notation)(const Digits&, bool)) const {
    if (n == 0) {
      Label zero;
      zero.add('0');
      return zero;
    }
    const auto magnitude =
        n < 0 ? -static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    return notation(digits_of(magnitude, exponent), n < 0);
  }
  Label fixed() const { return text(fixed_text); }
  Label scientific() const { return text(scientific_text); }
};

// The end of a range at multiple k of the step `mantissa` * 10^exponent, moved outward by one
// step while its decimal lies on the wrong side of `bound` (the quotient that chose k was
// rounded).
// False when there is none; `end` is then left as it was.
bool end_at(double k, int mantissa, int exponent, double bound, int outward, End& end) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!(std::abs(k) * mantissa < MULTIPLE_LIMIT)) {
      return false;
    }
    const long long n = static_cast<long long>(k) * mantissa;
    const double value = decimal_value(n, exponent);
    if (std::isnan(value)) {
      return false;
    }
    if ((outward < 0 && value <= bound) || (outward > 0 && value >= bound)) {
      end = End{value, n, exponent};
      return true;
    }
    k += outward;
  }
  return false;
}

// A decade no higher than that of `value` (positive and finite), from its binary exponent alone:
// value >= 2^e gives log10(value) >= e log10(2), and the product is nowhere within 10^-4 of a
// whole number for the exponents of a double. It is the value's own decade or the one below, and
// a search of steps that starts one decade low passes over that decade's steps, which all lie
// below a tenth of the value: the search ends where it would have from the decade itself, at the
// cost of three tests rather than a logarithm.
double decade_at_most(double value) {
  constexpr double LOG10_OF_2 = 0.30102999566398120;
  const int biased = static_cast<int>(std::bit_cast<std::uint64_t>(value) >> 52) & 0x7ff;
  const int exponent = biased == 0 ? std::numeric_limits<double>::min_exponent - 53 : biased - 1023;
  return std::floor(exponent * LOG10_OF_2);
}

// The range's ends and their texts.
void set(Scale& scale, const End& bottom, const End& top, const Label& low_text,
         const Label& high_text) {
  scale.low = bottom.value;
  scale.high = top.value;
  low_text.set(scale.low_text);
  high_text.set(scale.high_text);
}

}  // namespace

bool rounded_scale(double low, double high, Scale& scale) {
  if (!(low < high) || !std::isfinite(high - low)) {
    return false;
  }
  const double target = (high - low) / 10;
  // Steps finer than a 10^-15 part of the ends would need texts far beyond LABEL_ROOM. That
  // bound lies a decade or more below the target's own while the target is at least a 10^-14
  // part of the ends, as in nearly every picture, and its logarithm is then not needed.
  const double magnitude = std::max(std::abs(low), std::abs(high));
  const double target_decade = decade_at_most(target);
  const double finest = std::max(
      {target_decade,
       target >= magnitude * 1e-14 ? target_decade : std::floor(std::log10(magnitude)) - 16,
       double{std::numeric_limits<double>::min_exponent10}});
  int exponent = static_cast<int>(finest);
  for (; exponent <= std::numeric_limits<double>::max_exponent10; ++exponent) {
    for (std::size_t m = 0; m < 3; ++m) {
      const int mantissa = STEP_MANTISSAS[m];
      const double step = step_value(m, exponent);
      if (std::isnan(step) || step < target) {
        continue;
      }
      End bottom{};
      End top{};
      if (!end_at(std::floor(low / step), mantissa, exponent, low, -1, bottom) ||
          !end_at(std::ceil(high / step), mantissa, exponent, high, 1, top) ||
          !std::isfinite(top.value - bottom.value)) {
        continue;
      }
      // Both ends in one notation: fixed while it fits and the ends stay below 10^7, the
      // magnitude from which a printed root is in scientific notation too.
      if (std::max(std::abs(bottom.value), std::abs(top.value)) < 1e7) {
        const Label low_text = bottom.fixed();
        const Label high_text = top.fixed();
        if (low_text.fits() && high_text.fits()) {
          set(scale, bottom, top, low_text, high_text);
          return true;
        }
      }
      const Label low_text = bottom.scientific();
      const Label high_text = top.scientific();
      if (low_text.fits() && high_text.fits()) {
        set(scale, bottom, top, low_text, high_text);
        return true;
      }
    }
  }
  return false;
}

std::optional<Scale> rounded_scale(double low, double high) {
  Scale scale;
  if (!rounded_scale(low, high, scale)) {
    return std::nullopt;
  }
  return scale;
}

}  // namespace cubic::plot::detail
