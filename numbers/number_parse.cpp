// The reader of a line of numbers: one pass over the bytes takes each field apart into its decimal
// record (sign, digits, exponent), checks its form and rounds it once to the nearest Real.
//
// Rounding. Most coefficients are short decimals, for which two IEEE roundings give the correctly
// rounded Real without the library's general conversion:
// - The digits N < 2^53 and the power of ten 10^|K| <= 10^22 = 2^22 * 5^22 (5^22 < 2^53) are
//   exact as doubles, so v = N * 10^K or N / 10^-K, rounded once, is the decimal correctly
//   rounded to a double. A non-zero v lies between 1E-22 and 2^53 * 1E22 < 1E38: within the
//   normal Reals.
// - Narrowing v to a Real rounds again. The halfway points between neighbouring normal Reals are
//   doubles, and rounding is monotone, so v lies on the same side of each of them as the decimal
//   does, or on one. Unless v is such a point, the Real nearest to v is the Real nearest to the
//   decimal.
// Any other decimal (more digits, a larger power, or a v on a halfway point) goes to the library's
// correctly rounded conversion, which also says when the nearest Real is infinite or zero.
#include "numbers/number_parse.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "numbers/powers_of_ten.hpp"

namespace cubic {

namespace {

using detail::NumberFault;

constexpr long MAX_EXACT_POWER = EXACT_DOUBLE_POWERS_OF_TEN.size() - 1;
constexpr std::uint64_t EXACT_DIGITS_LIMIT = std::uint64_t{1} << 53;
constexpr std::size_t MAX_COUNTED_DIGITS = 19;  // more could overflow the 64-bit number N

// A double's fraction bits below a Real's: only the top one set is a halfway point.
constexpr std::uint64_t BELOW_REAL = (std::uint64_t{1} << 29) - 1;
constexpr std::uint64_t HALFWAY = std::uint64_t{1} << 28;

// Most bytes tested are digits, signs or points, all above the space: one comparison rules them
// out.
bool is_blank(char c) {
  return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t');
}

// The digit of `c`, or 10 or more when `c` is no digit.
unsigned digit_of(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

// Takes the digits at `p`, adding them to `n`; gives the end of the digits.
const char* take_digits(const char* p, const char* end, std::uint64_t& n) {
  for (unsigned d = 0; p != end && (d = digit_of(*p)) < 10; ++p) {
    n = n * 10 + d;  // wraps beyond 19 digits, when n is not used
  }
  return p;
}

// The power of ten of the leading non-zero digit of a non-zero decimal, saturated as the exponent
// is. A decimal whose nearest Real is infinite or zero lies beyond 3.4E38 or below 7E-46, so the
// sign of this power tells which of the two it is.
long leading_power(const DecimalNumber& decimal) {
  const std::size_t in_whole = decimal.whole.find_first_not_of('0');
  if (in_whole != std::string_view::npos) {
    return decimal.exponent + static_cast<long>(decimal.whole.size() - in_whole) - 1;
  }
  const std::size_t in_fraction = decimal.fraction.find_first_not_of('0');
  return decimal.exponent - static_cast<long>(in_fraction) - 1;
}

// The Real nearest to N * 10^power by two roundings, or false where the two might differ from one.
bool round_short(std::uint64_t n, long power, Real& magnitude) {
  if (n == 0) {
    magnitude = 0;
    return true;
  }
  const auto digits = static_cast<double>(n);  // exact: n < 2^53
  const double v = power >= 0
                       ? digits * EXACT_DOUBLE_POWERS_OF_TEN[static_cast<std::size_t>(power)]
                       : digits / EXACT_DOUBLE_POWERS_OF_TEN[static_cast<std::size_t>(-power)];
  if ((std::bit_cast<std::uint64_t>(v) & BELOW_REAL) == HALFWAY) {
    return false;
  }
  magnitude = static_cast<Real>(v);
  return true;
}

// Whether a non-zero decimal beyond the Real's range lies within the exact range: its leading
// digit's power below the bound's, or on it with no other digit.
bool within_exact_range(const DecimalNumber& decimal, long leading) {
  if (leading < -EXACT_RANGE_POWER || leading > EXACT_RANGE_POWER) {
    return false;
  }
  if (leading < EXACT_RANGE_POWER) {
    return true;
  }
  // 1E+10000 itself: a 1 and zeros.
  int non_zero = 0;
  bool one = false;
  for (const std::string_view part : {decimal.whole, decimal.fraction}) {
    for (const char digit : part) {
      if (digit != '0') {
        one = non_zero == 0 && digit == '1';
        ++non_zero;
      }
    }
  }
  return non_zero == 1 && one;
}

// A magnitude from the library's correctly rounded conversion of the unsigned decimal in
// [start, end), or the fault that refuses it (in the exact range, a stand-in that keeps the sign).
// A call of its own, as nearly every field is a short decimal: the reading of a field then keeps
// its values in registers.
struct Conversion {
  Real magnitude;
  bool good;
  NumberFault fault;
};

[[gnu::noinline]] Conversion convert_by_library(const char* start, const char* end,
                                                const DecimalNumber& decimal, NumberRange range) {
  Real magnitude = 0;
  const auto result = std::from_chars(start, end, magnitude);
  if (result.ec == std::errc::result_out_of_range) {
    const long leading = leading_power(decimal);
    if (range == NumberRange::Exact && within_exact_range(decimal, leading)) {
      // The exact solver takes the decimal; the Real beside it only tells its sign and that it
      // is not zero.
      return {
          leading >= 0 ? std::numeric_limits<Real>::max() : std::numeric_limits<Real>::denorm_min(),
          true, NumberFault::NotANumber};
    }
    return {0, false, leading >= 0 ? NumberFault::TooLarge : NumberFault::TooCloseToZero};
  }
  if (result.ec != std::errc() || result.ptr != end) {
    // Not expected after the checks of the form; refused all the same.
    return {0, false, NumberFault::NotANumber};
  }
  return {magnitude, true, NumberFault::NotANumber};
}

// Reads the field that starts at `p` and ends at the next comma or the end of the line, leaving
// `p` there. A good field's record and Real are stored in `number`; a faulty one gives false, with
// its fault in `fault`.
bool read_field(const char*& p, const char* const end, Number& number, NumberFault& fault,
                NumberRange range) {
  while (p != end && is_blank(*p)) {
    ++p;
  }
  // The sign of a coefficient is as good as random: taken without a branch on it.
  bool negative = false;
  if (p != end) {
    negative = *p == '-';
    p += static_cast<int>(negative) | static_cast<int>(*p == '+');
  }
  const char* const unsigned_start = p;  // the library's conversion takes no '+'
  std::uint64_t n = 0;
  const char* const whole_end = take_digits(p, end, n);
  const char* fraction_start = whole_end;
  const char* fraction_end = whole_end;
  if (whole_end != end && *whole_end == '.') {
    fraction_start = whole_end + 1;
    fraction_end = take_digits(fraction_start, end, n);
  }
  p = fraction_end;
  const auto whole_digits = static_cast<std::size_t>(whole_end - unsigned_start);
  const auto fraction_digits = static_cast<std::size_t>(fraction_end - fraction_start);
  bool good = whole_digits + fraction_digits != 0;

  long exponent = 0;
  if (good && p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool exponent_negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) {
      ++p;
    }
    const char* const exponent_start = p;
    for (unsigned d = 0; p != end && (d = digit_of(*p)) < 10; ++p) {
      exponent = std::min(exponent * 10 + static_cast<long>(d), DecimalNumber::EXPONENT_LIMIT);
    }
    good = p != exponent_start;
    exponent = exponent_negative ? -exponent : exponent;
  }
  const char* const unsigned_end = p;

  while (p != end && is_blank(*p)) {
    ++p;
  }
  if (!good || (p != end && *p != ',')) {
    p = std::find(p, end, ',');
    fault = NumberFault::NotANumber;
    return false;
  }
  number.decimal = {
      negative, {unsigned_start, whole_digits}, {fraction_start, fraction_digits}, exponent};

  // The short case, and every other decimal through the library's conversion.
  const long power = exponent - static_cast<long>(fraction_digits);
  Real magnitude = 0;
  if (whole_digits + fraction_digits > MAX_COUNTED_DIGITS || n >= EXACT_DIGITS_LIMIT ||
      power < -MAX_EXACT_POWER || power > MAX_EXACT_POWER || !round_short(n, power, magnitude)) {
    const Conversion converted =
        convert_by_library(unsigned_start, unsigned_end, number.decimal, range);
    if (!converted.good) {
      fault = converted.fault;
      return false;
    }
    magnitude = converted.magnitude;
  }
  // The sign as its bit, without a branch.
  number.value = std::bit_cast<Real>(std::bit_cast<std::uint32_t>(magnitude) |
                                     static_cast<std::uint32_t>(negative) << 31);
  return true;
}

}  // namespace

std::string parse_numbers(std::string_view line, std::span<Number> numbers, NumberRange range) {
  const char* p = line.data();
  const char* const end = p + line.size();
  // The fields in turn, up to the first faulty one, the end of the line or the last one wanted.
  NumberFault fault = NumberFault::NotANumber;
  std::size_t read = 0;
  bool good = !numbers.empty();
  while (good) {
    good = read_field(p, end, numbers[read], fault, range);
    ++read;
    if (!good || p == end || read == numbers.size()) {
      break;
    }
    ++p;  // the comma
  }
  if (good && read == numbers.size() && p == end) {
    return {};
  }
  // A refused line is named first by its count of fields, each ended by a comma or the line's end.
  auto found = static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
  if (found == 1 && std::all_of(line.begin(), line.end(), is_blank)) {
    found = 0;  // a blank line holds no number at all
  }
  if (found != numbers.size()) {
    return detail::wrong_count_text(numbers.size(), found);
  }
  // With the count right, reading stopped at a faulty field: fewer fields would have ended the
  // line early, and more would have left a comma behind the last one wanted. (Wanting none, only
  // a blank line has the count right, and it is good.)
  return read == 0 ? std::string() : detail::number_fault_text(read, fault);
}

namespace detail {

std::string line_too_long_text(std::size_t limit) {
  return "The line is longer than " + std::to_string(limit) + " characters.";
}

std::string wrong_count_text(std::size_t wanted, std::size_t found) {
  return "Please type " + std::to_string(wanted) + " numbers separated by commas (found " +
         std::to_string(found) + ").";
}

std::string number_fault_text(std::size_t position, NumberFault fault) {
  const char* what = " is not a number.";
  switch (fault) {
    case NumberFault::NotANumber:
      break;
    case NumberFault::TooLarge:
      what = " is too large.";
      break;
    case NumberFault::TooCloseToZero:
      what = " is too close to 0.";
      break;
  }
  return "Value " + std::to_string(position) + what;
}

}  // namespace detail

}  // namespace cubic
