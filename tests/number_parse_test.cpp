#include "numbers/number_parse.hpp"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "tests/bits.hpp"
#include "tests/number_text.hpp"

namespace cubic {
namespace {

using testing::bits;
using testing::parse_number_line;

TEST(ParseNumberLine, AcceptsDecimalNumbersWithBlanksAroundEach) {
  struct Case {
    const char* line;
    std::array<Real, 4> values;
  };
  const Case cases[] = {
      {"1,-6,11,-6", {1, -6, 11, -6}},
      {" 1 ,\t-6, 11 ,-6\t", {1, -6, 11, -6}},
      {"+.5,2.,1e-3,1.5E+2", {0.5f, 2, 0.001f, 150}},
      {"-0,0.000,0,0", {-0.0f, 0, 0, 0}},
      {"1e-40,3.4028235e38,-1.4e-45,0.1", {1e-40f, 3.4028235e38f, -1.4e-45f, 0.1f}},
      {"2.00002,1.99998,0.1,1e-6", {2.00002f, 1.99998f, 0.1f, 1e-6f}},
      // Beyond the fast case of short decimals (a power of ten beyond 22, more than 19 digits),
      // with blanks before a field and a plus sign.
      {"1, 1e-30,\t+1e-30,+2", {1, 1e-30f, 1e-30f, 2}},
      {"+12345678901234567890123,1,1,1", {1.2345679e22f, 1, 1, 1}},
      // Twenty digits, with the point or without, whose 64-bit sum of digits wraps to 0 or
      // near it: counted digits must send them to the library.
      {"18446744073709551616,18446744073709551616.0,-1844674407370955161.6,1",
       {1.8446744073709551616e19f, 1.8446744073709551616e19f, -1.8446744073709551616e18f, 1}},
  };
  for (const Case& c : cases) {
    std::array<Real, 4> values{};
    EXPECT_EQ(parse_number_line(c.line, values), "") << c.line;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Bit for bit: correctly rounded conversion, and the sign of -0 kept.
      EXPECT_EQ(bits(values[i]), bits(c.values[i])) << c.line << " value " << i + 1;
    }
  }
}

TEST(ParseNumberLine, RefusesLinesThatDoNotHoldFourNumbersAndStoresNothing) {
  struct Case {
    std::string line;
    const char* problem;
  };
  const Case cases[] = {
      {"", "Please type 4 numbers separated by commas (found 0)."},
      {"  \t ", "Please type 4 numbers separated by commas (found 0)."},
      {"1,2,3", "Please type 4 numbers separated by commas (found 3)."},
      {"1,2,3,4,5", "Please type 4 numbers separated by commas (found 5)."},
      {"1 2 3 4", "Please type 4 numbers separated by commas (found 1)."},
      {"1,,3,4", "Value 2 is not a number."},
      {"1,2,3,", "Value 4 is not a number."},
      {"inf,1,1,1", "Value 1 is not a number."},
      {"1,nan,1,1", "Value 2 is not a number."},
      {"1,0x10,1,1", "Value 2 is not a number."},
      {"1,1 000,1,1", "Value 2 is not a number."},
      {"1,2,3,4x", "Value 4 is not a number."},
      {"1,2,3,.", "Value 4 is not a number."},
      {"1,2,3,1e", "Value 4 is not a number."},
      {"1,2,3,--4", "Value 4 is not a number."},
      {std::string("1,2\0,3,4", 8), "Value 2 is not a number."},
      {"1,1e39,1,1", "Value 2 is too large."},
      {"1,1,-3.5e38,1", "Value 3 is too large."},
      {"1,1,1,1e999999999999999999999", "Value 4 is too large."},
      {"1e-50,1,1,1", "Value 1 is too close to 0."},
      {"1,1,1,-0.0000000000000000000000000000000000000000000000001", "Value 4 is too close to 0."},
      {"1,1,1,100000000000000000000000000000000000000000000e-100", "Value 4 is too close to 0."},
      {"1,1e-50,1e39,x", "Value 2 is too close to 0."},  // the first fault is named
      {"1,+1e39,1,1", "Value 2 is too large."},
      {"1,1,+1e-50,1", "Value 3 is too close to 0."},
      // A long mantissa without a point, a negative exponent: 10^50 * 10^-10 is 1E40.
      {"1,1,1,+1" + std::string(50, '0') + "e-10", "Value 4 is too large."},
      {"1,1,1,+0." + std::string(60, '0') + "1e10", "Value 4 is too close to 0."},
      {"1,2,3,4" + std::string(30, ' ') + "x,5",
       "Please type 4 numbers separated by commas (found 5)."},
      {"1,2,x,4,5", "Please type 4 numbers separated by commas (found 5)."},  // the count first
      {"1,2,3,4e+", "Value 4 is not a number."},
      {"1,2,3,+-4", "Value 4 is not a number."},
      {"1,2,3,4.5.6", "Value 4 is not a number."},
      {"1,2,3,,", "Please type 4 numbers separated by commas (found 5)."},
  };
  for (const Case& c : cases) {
    std::array<Real, 4> values = {7, 7, 7, 7};
    EXPECT_EQ(parse_number_line(c.line, values), c.problem) << c.line;
    EXPECT_EQ(values, (std::array<Real, 4>{7, 7, 7, 7})) << c.line;
  }
}

// Each number also as typed: its sign, its digits on either side of the point and its exponent,
// with the views into the line itself.
TEST(ParseNumbers, KeepsEachNumberAsTyped) {
  struct Case {
    const char* field;
    bool negative;
    const char* whole;
    const char* fraction;
    long exponent;
  };
  const Case cases[] = {
      {"-6", true, "6", "", 0},
      {" +0012.3400e-07 ", false, "0012", "3400", -7},
      {".5", false, "", "5", 0},
      {"-7.E+22", true, "7", "", 22},
      {"1234567890123456789012345", false, "1234567890123456789012345", "", 0},
      {"-0", true, "0", "", 0},
      {"0e99999999999999999999", false, "0", "", DecimalNumber::EXPONENT_LIMIT},
      {"1e-40", false, "1", "", -40},
  };
  for (const Case& c : cases) {
    const std::string line = std::string("1,") + c.field;
    std::array<Number, 2> numbers;
    const DecimalNumber& decimal = numbers[1].decimal;
    ASSERT_EQ(parse_numbers(line, numbers), "") << c.field;
    EXPECT_EQ(decimal.negative, c.negative) << c.field;
    EXPECT_EQ(decimal.whole, c.whole) << c.field;
    EXPECT_EQ(decimal.fraction, c.fraction) << c.field;
    EXPECT_EQ(decimal.exponent, c.exponent) << c.field;
  }
}

// The exact range takes every magnitude from 1E-10000 to 1E+10000, both bounds included, and
// refuses beyond them with the default mode's texts; the default range keeps the Real's. A number
// beyond the Real's range stays non-zero as a Real, of its sign, so that a = 0 is still told by it.
TEST(ParseNumbers, TakesMagnitudesUpTo1E10000InTheExactRange) {
  struct Case {
    const char* field;
    const char* in_exact;  // the exact range's text, "" when taken
    const char* in_reals;  // the default range's
  };
  const Case cases[] = {
      {"1e10000", "", "Value 2 is too large."},
      {"-0.01e10002", "", "Value 2 is too large."},
      {"1.0000000000000000000001e10000", "Value 2 is too large.", "Value 2 is too large."},
      {"2e10000", "Value 2 is too large.", "Value 2 is too large."},
      {"9.99e9999", "", "Value 2 is too large."},
      {"1e-10000", "", "Value 2 is too close to 0."},
      {"-100e-10002", "", "Value 2 is too close to 0."},
      {"9.9e-10001", "Value 2 is too close to 0.", "Value 2 is too close to 0."},
      {"1e39", "", "Value 2 is too large."},
      {"3e38", "", ""},
      {"0e-20000", "", ""},
  };
  for (const Case& c : cases) {
    const std::string line = std::string("1,") + c.field;
    std::array<Number, 2> numbers;
    EXPECT_EQ(parse_numbers(line, numbers, NumberRange::Exact), c.in_exact) << c.field;
    if (*c.in_exact == '\0') {
      const bool zero = std::string_view(c.field).find_first_not_of("0.") == 1;
      EXPECT_EQ(numbers[1].value == 0, zero) << c.field;
      EXPECT_EQ(std::signbit(numbers[1].value), c.field[0] == '-') << c.field;
    }
    EXPECT_EQ(parse_numbers(line, numbers), c.in_reals) << c.field;
  }
}

// The count of numbers is the caller's: more than four, and more than any fixed store would hold,
// are read whole, and a line one number short names its count.
TEST(ParseNumberLine, TakesAnyCountOfNumbers) {
  std::array<Real, 20> values{};
  std::string line;
  for (int i = 1; i <= 20; ++i) {
    line += (i > 1 ? "," : "") + std::to_string(i);
  }
  EXPECT_EQ(parse_number_line(line, values), "");
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(values[i], static_cast<Real>(i + 1));
  }
  std::array<Real, 21> more{};
  EXPECT_EQ(parse_number_line(line, more),
            "Please type 21 numbers separated by commas (found 20).");
  EXPECT_EQ(more, (std::array<Real, 21>{}));
}

// Short decimals take an exact shortcut; every value must still be the correctly rounded one
// that the library's conversion gives. Random numbers from a fixed seed, with up to nine digits,
// the point anywhere and exponents around the shortcut's limits.
TEST(ParseNumberLine, ShortDecimalsAgreeWithTheLibraryConversion) {
  std::mt19937 random(20261222);
  std::size_t differences = 0;
  std::string first;
  for (int round = 0; round < 200000; ++round) {
    std::string number = random() % 2 != 0 ? "-" : "";
    const unsigned digits = 1 + random() % 9;
    const unsigned point = random() % (digits + 2);  // digits + 1: no point
    for (unsigned i = 0; i < digits; ++i) {
      if (i == point) {
        number += '.';
      }
      number += static_cast<char>('0' + random() % 10);
    }
    if (random() % 2 != 0) {
      number += 'e' + std::to_string(static_cast<int>(random() % 31) - 15);
    }
    std::array<Real, 4> values{};
    ASSERT_EQ(parse_number_line(number + ",1,1,1", values), "") << number;
    Real expected = 0;
    const std::string_view text = number;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    if (bits(values[0]) != bits(expected) && differences++ == 0) {
      first = number;
    }
  }
  EXPECT_EQ(differences, 0u) << "first: " << first;
}

}  // namespace
}  // namespace cubic
