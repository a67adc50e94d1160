// One formatter for every finite Real, in exact 64-bit integer arithmetic for the magnitudes from
// about 1E-11 to 2^64: a piped session writes several numbers a pass, and the library's conversion
// to seven significant digits (then laid out) takes four times as long, which costs a whole session
// a third of its time. The rare magnitudes beyond take the library's conversion, whose cost there
// cannot be seen. tools/verify_number_format proves the text equal to that of the library's
// correctly rounded conversion for every finite Real, and its sampled part runs with the tests.
#include "numbers/number_format.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "numbers/powers_of_ten.hpp"

namespace cubic::detail {

namespace {

template <std::size_t N>
constexpr std::array<std::uint64_t, N> powers_of_five() {
  std::array<std::uint64_t, N> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < N; ++k) {
    powers[k] = powers[k - 1] * 5;
  }
  return powers;
}

// 5^17 and 10^13: the largest powers the two cases below use (E0 from -11 to 19).
constexpr auto POWERS_OF_FIVE = powers_of_five<18>();

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The most digits of a long exponent, for the room that lay_out needs.
constexpr std::size_t LONGEST_EXPONENT = std::numeric_limits<unsigned long>::digits10 + 1;

constexpr std::uint64_t EACH_BYTE = 0x0101010101010101;

// The text is put together in words that hold its first character in the lowest byte, so that a
// word is stored as several characters in their order on every machine: as it is on a
// little-endian machine, byte-swapped first on a big-endian one.
void store(char* at, std::uint64_t eight) {
  if constexpr (std::endian::native == std::endian::big) {
    eight = __builtin_bswap64(eight);
  }
  std::memcpy(at, &eight, 8);
}

void store(char* at, std::uint32_t four) {
  if constexpr (std::endian::native == std::endian::big) {
    four = __builtin_bswap32(four);
  }
  std::memcpy(at, &four, 4);
}

// The two characters of n (0 to 99), the first in the lower byte.
std::uint64_t pair(unsigned n) {
  std::uint16_t two = 0;
  std::memcpy(&two, DIGIT_PAIRS + 2 * n, 2);
  if constexpr (std::endian::native == std::endian::big) {
    two = __builtin_bswap16(two);
  }
  return two;
}

// The first `whole` (1 to 7) characters, a point, then the others but the last.
std::uint64_t with_point(std::uint64_t characters, int whole) {
  const std::uint64_t below = (std::uint64_t{1} << (8 * whole)) - 1;
  return (characters & below) | std::uint64_t{'.'} << (8 * whole) | (characters & ~below) << 8;
}

// "e+XX" or "e-XX" where |exponent| has more than two digits, which only the exact mode's values
// have: written digit by digit, as it is rare.
[[gnu::noinline]] char* write_long_exponent(char* at, bool negative, unsigned long magnitude) {
  *at++ = 'e';
  *at++ = negative ? '-' : '+';
  return std::to_chars(at, at + LONGEST_EXPONENT, magnitude).ptr;
}

// The eight characters of seven digits (in [10^6, 10^7)) and a '0' behind them, the first in the
// lowest byte.
[[gnu::always_inline]] inline std::uint64_t digit_word(std::uint32_t seven) {
  const std::uint32_t high = seven / 10000;  // 100 to 999
  const std::uint32_t low = seven % 10000;
  return ('0' + high / 100) | pair(high % 100) << 8 | pair(low / 100) << 24 |
         pair(low % 100) << 40 | std::uint64_t{'0'} << 56;
}

// How many of the word's characters are kept once trailing zeros are dropped, without a loop: as
// bytes less '0', the zero bytes at the top of the word (byte 7 always, then each trailing zero)
// are its leading zeros.
[[gnu::always_inline]] inline std::size_t kept_digits(std::uint64_t digits) {
  return static_cast<std::size_t>(8 - std::countl_zero(digits - EACH_BYTE * '0') / 8);
}

// Writes the `kept` digits of `digits` (a word as digit_word makes it) times 10^exponent, the first
// digit's power, from `text` on, as format_printed lays it out, and gives the end of the text.
// Room: 9 characters for the digits and the point (the word stores write 8 at a time), and 4 +
// LONGEST_EXPONENT behind them for an exponent.
[[gnu::always_inline]] inline char* lay_out(char* text, std::uint64_t digits, std::size_t count,
                                            long exponent) {
  const int kept = static_cast<int>(count);
  if (exponent >= 0 && exponent < 7) {
    // The whole part keeps its zeros; the point goes behind it, the other digits one byte up.
    const int whole = static_cast<int>(exponent) + 1;
    store(text, with_point(digits, whole));
    return text + (kept > whole ? kept + 1 : whole);
  }
  if (exponent < 0 && exponent >= -5) {
    const auto zeros = static_cast<int>(-exponent - 1);
    std::memcpy(text, "0.00000", 8);
    store(text + 2 + zeros, digits);
    return text + 2 + zeros + kept;
  }
  store(text, with_point(digits, 1));
  char* const tail = text + (kept > 1 ? kept + 1 : 1);  // "e+07", "e-06", "e-45": two digits
  // The magnitude as unsigned, so that the most negative exponent has one too.
  const unsigned long magnitude = exponent < 0 ? 0 - static_cast<unsigned long>(exponent)
                                               : static_cast<unsigned long>(exponent);
  if (magnitude >= 100) {
    return write_long_exponent(tail, exponent < 0, magnitude);
  }
  const std::uint32_t marks = 'e' | (exponent < 0 ? '-' : '+') << 8;
  store(tail, static_cast<std::uint32_t>(marks | pair(static_cast<unsigned>(magnitude)) << 16));
  return tail + 4;
}

// A non-zero magnitude rounded to seven significant digits: digits * 10^(exponent - 6), with
// digits in [10^6, 10^7).
struct SevenDigits {
  std::uint64_t digits;
  int exponent;
};

// The value is m * 2^e exactly, with 2^b <= value < 2^(b+1); its decimal exponent is
// E0 = floor(b log10 2) or E0 + 1 (78913 / 2^18 is close enough to log10 2 for every b of a
// Real). W = floor(value * 10^(6 - E0)), in [10^6, 10^8), is taken exactly in 64 bits, which
// hold every step from E0 = -11 (m * 5^17 < 2^24 * 2^40, shifts below 64) to values below 2^64
// (e <= 40), with what remains below it as rest / (2 half):
// - E0 <= 6: value * 10^(6 - E0) = m * 5^(6 - E0) * 2^(e + 6 - E0), where e + 6 - E0 <= 0, so W
//   is a right shift of the product.
// - E0 > 6: the value is a whole number, and W its quotient by 10^(E0 - 6).
// When W has eight digits the value has the exponent E0 + 1 and the last digit of W joins the
// rest. The quotient is rounded once, to nearest with ties to even, as the library rounds.
[[gnu::always_inline]] inline SevenDigits round_to_seven(std::uint64_t m, int e, int e0) {
  std::uint64_t w = 0;  // W
  std::uint64_t rest = 0;
  std::uint64_t half = 1;  // any non-zero value when nothing remains
  if (e0 <= 6) {
    const std::uint64_t product = m * POWERS_OF_FIVE[6 - e0];
    const int shift = e0 - 6 - e;
    w = product >> shift;
    rest = product & ((std::uint64_t{1} << shift) - 1);
    if (shift > 0) {
      half = std::uint64_t{1} << (shift - 1);
    }
  } else {
    const std::uint64_t value = m << e;
    const std::uint64_t divisor = POWERS_OF_TEN_64[static_cast<std::size_t>(e0 - 6)];
    w = value / divisor;
    rest = value % divisor;
    half = divisor / 2;
  }

  const bool eight_digits = w >= 10000000;
  const std::uint64_t dropped = eight_digits ? 10 : 1;
  std::uint64_t digits = eight_digits ? w / 10 : w;
  // What lies below the last kept digit, against one half of it, both in units of 1 / (2 half).
  const std::uint64_t below = (w - digits * dropped) * (2 * half) + rest;
  const std::uint64_t middle = dropped * half;
  // Whether a root rounds up is as good as random, so a branch on it would be mispredicted half
  // the time: the two comparisons are taken as 0 or 1 and combined bitwise instead.
  const std::uint64_t above = below > middle ? 1 : 0;
  const std::uint64_t tie = below == middle ? 1 : 0;
  digits += above | (tie & digits & 1);
  const bool carry = digits == 10000000;  // 9999999.5 and the like: the next power of ten
  return {carry ? 1000000 : digits, e0 + (eight_digits ? 1 : 0) + (carry ? 1 : 0)};
}

// The magnitudes beyond those 64 bits, below about 1E-11 and from 2^64 on, which a report seldom
// has: the C library's correctly rounded conversion, d.dddddde+XX. The C library is loaded in any
// case, while the C++ library's to_chars for floating types would bring its own code and tables
// for every floating type, a quarter of the program's size. Every digit is taken up to the 'e',
// whatever character the locale puts between them.
[[gnu::noinline]] SevenDigits library_seven_digits(std::uint32_t magnitude_bits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6e",
                static_cast<double>(std::bit_cast<Real>(magnitude_bits)));
  const char* at = text;
  std::uint64_t digits = 0;
  for (; *at != 'e'; ++at) {
    if (*at >= '0' && *at <= '9') {
      digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
    }
  }
  const bool negative = at[1] == '-';
  int size = 0;
  for (at += 2; *at != '\0'; ++at) {
    size = size * 10 + (*at - '0');
  }
  return {digits, negative ? -size : size};
}

[[gnu::always_inline]] inline SevenDigits seven_digits(std::uint32_t magnitude_bits) {
  const std::uint32_t biased = magnitude_bits >> 23;
  const std::uint32_t fraction = magnitude_bits & 0x7FFFFF;
  const std::uint64_t m = biased != 0 ? (fraction | 0x800000) : fraction;
  const int e = static_cast<int>(biased != 0 ? biased : 1) - 150;
  const int b = e + static_cast<int>(std::bit_width(m)) - 1;
  const int e0 = (b * 78913) >> 18;  // an arithmetic shift: the floor for negative b too
  if (e0 >= -11 && e <= 40) {
    return round_to_seven(m, e, e0);
  }
  return library_seven_digits(magnitude_bits);
}

}  // namespace

std::size_t format_short(const PrintedNumber& number, char* out) {
  if (number.held_as_real()) {
    return format_number(number.real(), out);
  }
  // Without a branch, as the signs of the roots come at random.
  out[0] = static_cast<char>(' ' + ('-' - ' ') * (number.negative() ? 1 : 0));
  if (number.is_zero()) {
    out[1] = '0';
    return 2;
  }
  return static_cast<std::size_t>(
      lay_out(out + 1, number.short_word(), number.digits().size(), number.exponent()) - out);
}

std::size_t format_number(Real value, char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude = bits & 0x7FFFFFFF;
  // Without a branch, as the signs of the roots come at random.
  out[0] = static_cast<char>(' ' + ('-' - ' ') * ((bits >> 31) & (magnitude != 0 ? 1 : 0)));
  if (magnitude == 0) {
    out[1] = '0';
    return 2;
  }
  const SevenDigits rounded = seven_digits(magnitude);
  const std::uint64_t word = digit_word(static_cast<std::uint32_t>(rounded.digits));
  return static_cast<std::size_t>(lay_out(out + 1, word, kept_digits(word), rounded.exponent) -
                                  out);
}

// Digits beyond the short form: written out piece by piece, as they are few beside the work that
// proved them.
std::size_t format_long(const PrintedNumber& number, char* out) {
  const std::string_view digits = number.digits();
  const long exponent = number.exponent();
  char* at = out;
  const auto put = [&at](std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  };
  *at++ = number.negative() ? '-' : ' ';
  if (exponent >= 0 && exponent < 7) {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    put(digits.substr(0, whole));
    if (digits.size() > whole) {
      *at++ = '.';
      put(digits.substr(whole));
    } else {
      put(std::string_view("000000", whole - digits.size()));
    }
  } else if (exponent < 0 && exponent >= -5) {
    put(std::string_view("0.00000", static_cast<std::size_t>(1 - exponent)));
    put(digits);
  } else {
    *at++ = digits[0];
    *at++ = '.';
    put(digits.substr(1));
    const unsigned long magnitude = exponent < 0 ? 0 - static_cast<unsigned long>(exponent)
                                                 : static_cast<unsigned long>(exponent);
    if (magnitude >= 100) {
      at = write_long_exponent(at, exponent < 0, magnitude);
    } else {
      const std::uint32_t marks = 'e' | (exponent < 0 ? '-' : '+') << 8;
      store(at, static_cast<std::uint32_t>(marks | pair(static_cast<unsigned>(magnitude)) << 16));
      at += 4;
    }
  }
  return static_cast<std::size_t>(at - out);
}

}  // namespace cubic::detail

namespace cubic {

void PrintedNumber::set(bool negative, long exponent, std::string_view digits) {
  while (!digits.empty() && digits.back() == '0') {
    digits.remove_suffix(1);
  }
  if (digits.empty()) {
    negative = false;
    exponent = 0;
  }
  if (digits.size() <= SHORT_DIGITS) {
    std::uint64_t word = detail::EACH_BYTE * '0';
    for (std::size_t k = 0; k < digits.size(); ++k) {
      word = (word & ~(std::uint64_t{0xFF} << (8 * k))) |
             std::uint64_t{static_cast<unsigned char>(digits[k])} << (8 * k);
    }
    set_short(negative, exponent, word, digits.size());
    return;
  }
  held_as_real_ = false;
  negative_ = negative;
  exponent_ = exponent;
  count_ = 0;
  long_digits_ = std::make_unique<std::string>(digits);
}

PrintedNumber& PrintedNumber::operator=(const PrintedNumber& other) {
  if (this != &other) {
    held_as_real_ = other.held_as_real_;
    real_ = other.real_;
    negative_ = other.negative_;
    count_ = other.count_;
    exponent_ = other.exponent_;
    std::memcpy(short_digits_, other.short_digits_, sizeof short_digits_);
    long_digits_ =
        other.long_digits_ ? std::make_unique<std::string>(*other.long_digits_) : nullptr;
  }
  return *this;
}

void PrintedNumber::settle_real() const {
  const auto bits = std::bit_cast<std::uint32_t>(real_);
  const std::uint32_t magnitude = bits & 0x7FFFFFFF;
  if (magnitude == 0) {
    set_short(false, 0, detail::EACH_BYTE * '0', 0);
    return;
  }
  const detail::SevenDigits rounded = detail::seven_digits(magnitude);
  const std::uint64_t word = detail::digit_word(static_cast<std::uint32_t>(rounded.digits));
  set_short((bits >> 31) != 0, rounded.exponent, word, detail::kept_digits(word));
}

PrintedNumber printed_seven_digits(bool negative, std::uint32_t digits, long exponent) {
  PrintedNumber number;
  if (digits != 0) {
    const std::uint64_t word = detail::digit_word(digits);
    number.set_short(negative, exponent, word, detail::kept_digits(word));
  }
  return number;
}

std::string format_printed(const PrintedNumber& number) {
  char text[detail::NUMBER_TEXT_ROOM];
  if (number.is_short()) {
    return std::string(text, detail::format_short(number, text));
  }
  std::string long_text(detail::long_text_room(number), '\0');
  long_text.resize(detail::format_long(number, long_text.data()));
  return long_text;
}

int compare_printed(const PrintedNumber& a, const PrintedNumber& b) {
  if (a.held_as_real() && b.held_as_real()) {
    // Rounding to seven digits keeps the order of Reals, and two Reals that print alike compare
    // equal or in the order of their digits: the same bytes wherever a reader puts them.
    return a.real() < b.real() ? -1 : (b.real() < a.real() ? 1 : 0);
  }
  const int sign_a = a.is_zero() ? 0 : (a.negative() ? -1 : 1);
  const int sign_b = b.is_zero() ? 0 : (b.negative() ? -1 : 1);
  if (sign_a != sign_b || sign_a == 0) {
    return sign_a < sign_b ? -1 : (sign_a > sign_b ? 1 : 0);
  }
  int magnitude = 0;  // |a| against |b|
  if (a.exponent() != b.exponent()) {
    magnitude = a.exponent() < b.exponent() ? -1 : 1;
  } else {
    // Equal exponents: digit by digit, the shorter continued by zeros.
    const std::string_view x = a.digits();
    const std::string_view y = b.digits();
    for (std::size_t k = 0; k < x.size() || k < y.size(); ++k) {
      const char dx = k < x.size() ? x[k] : '0';
      const char dy = k < y.size() ? y[k] : '0';
      if (dx != dy) {
        magnitude = dx < dy ? -1 : 1;
        break;
      }
    }
  }
  return sign_a * magnitude;
}

}  // namespace cubic
