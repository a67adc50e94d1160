#include "numbers/number_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/all_reals.hpp"
#include "tests/bits.hpp"
#include "tools/number_format_reference.hpp"

namespace cubic {
namespace {

using detail::format_number;
using testing::bits;
using testing::from_bits;

TEST(FormatNumber, WritesSevenSignificantDigitsInFixedOrExponentForm) {
  struct Case {
    Real value;
    const char* text;
  };
  const Case cases[] = {
      {1.0f, " 1"},
      {-0.87298f, "-0.87298"},
      {6.87298f, " 6.87298"},
      {1.7320508f, " 1.732051"},  // sqrt(3) as a Real, rounded to seven digits
      {-10.00232f, "-10.00232"},
      {0.00003f, " 0.00003"},
      {0.002583744f, " 0.002583744"},
      {-999999.2f, "-999999.2"},
      {0.5f, " 0.5"},
      {-0.2f, "-0.2"},  // -0.200000003 rounds to -0.2000000
      {0.09999999f, " 0.09999999"},
      {100.0f, " 100"},
      {64.0000076f, " 64.00001"},
      {1234567.0f, " 1234567"},
      // Boundaries of the fixed form, taken after rounding to seven digits.
      {9999999.0f, " 9999999"},
      {9999999.5f, " 1e+07"},  // rounds up to 1.000000E7: exponent form
      {1e7f, " 1e+07"},
      {1.2345e7f, " 1.2345e+07"},
      {1e-5f, " 0.00001"},  // 9.99999975E-6 rounds to 1.000000E-5
      {9.9999e-6f, " 9.9999e-06"},
      {-3e-6f, "-3e-06"},
      {std::numeric_limits<Real>::max(), " 3.402823e+38"},
      {-std::numeric_limits<Real>::denorm_min(), "-1.401298e-45"},
      {0.0f, " 0"},
      {-0.0f, " 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_number(c.value), c.text) << "for " << c.value;
  }
}

// The layout of seven digits and a power of ten, at magnitudes a Real has and far beyond: the
// exponent gets as many digits as it needs, the most negative one included.
TEST(FormatSevenDigits, LaysOutDigitsAndExponentAsForAReal) {
  struct Case {
    bool negative;
    std::uint32_t digits;
    long exponent;
    const char* text;
  };
  const Case cases[] = {
      {false, 0, 0, " 0"},
      {true, 0, -1000, " 0"},  // zero has no sign
      {false, 1000000, 0, " 1"},
      {true, 1234567, 3, "-1234.567"},
      {false, 1200000, 2, " 120"},
      {false, 9999999, 6, " 9999999"},
      {false, 1000000, 7, " 1e+07"},
      {false, 1000000, -5, " 0.00001"},
      {true, 2583744, -3, "-0.002583744"},
      {false, 9999900, -6, " 9.9999e-06"},
      {true, 1000000, 30, "-1e+30"},
      {false, 1234567, 99, " 1.234567e+99"},
      {false, 1234567, 100, " 1.234567e+100"},
      {true, 1500000, -100, "-1.5e-100"},
      {false, 1000000, -1000, " 1e-1000"},
      {true, 7000001, std::numeric_limits<long>::max(),
       std::numeric_limits<long>::max() == 2147483647 ? "-7.000001e+2147483647"
                                                      : "-7.000001e+9223372036854775807"},
      {false, 1000000, std::numeric_limits<long>::min(),
       std::numeric_limits<long>::min() == -2147483647 - 1 ? " 1e-2147483648"
                                                           : " 1e-9223372036854775808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_printed(printed_seven_digits(c.negative, c.digits, c.exponent)), c.text)
        << "for " << c.digits << "e" << c.exponent;
  }
}

// Digits beyond the short form take the same layout: fixed from 1E-5 to below 1E7, else an
// exponent of at least two digits; trailing zeros are dropped however the digits are given.
TEST(FormatPrinted, LaysOutAnyNumberOfDigitsAsSevenAreLaidOut) {
  struct Case {
    bool negative;
    long exponent;
    const char* digits;
    const char* text;
  };
  const Case cases[] = {
      {false, 0, "", " 0"},
      {true, 5, "000", " 0"},  // all zeros: zero, without a sign
      {false, 2, "1000000000", " 100"},
      {false, 0, "12345678", " 1.2345678"},
      {true, 3, "123456789", "-1234.56789"},
      {false, 6, "10000000001", " 1000000.0001"},
      {false, 6, "12345678", " 1234567.8"},
      {false, 7, "12345678", " 1.2345678e+07"},
      {false, 8, "123456789", " 1.23456789e+08"},
      {true, -1, "123456789", "-0.123456789"},
      {false, -5, "123456789", " 0.0000123456789"},
      {false, -6, "123456789", " 1.23456789e-06"},
      {true, -10000, "100000000000000000001", "-1.00000000000000000001e-10000"},
      {false, 123, "31415926535897932384626", " 3.1415926535897932384626e+123"},
  };
  for (const Case& c : cases) {
    PrintedNumber number;
    number.set(c.negative, c.exponent, c.digits);
    EXPECT_EQ(format_printed(number), c.text) << "for " << c.digits << "e" << c.exponent;
  }
}

TEST(ComparePrinted, OrdersByValue) {
  const auto number = [](bool negative, long exponent, const char* digits) {
    PrintedNumber n;
    n.set(negative, exponent, digits);
    return n;
  };
  // Each below the next.
  const PrintedNumber ascending[] = {
      number(true, 3, "2"),    number(true, 3, "1000000001"),  number(true, 3, "1"),
      number(true, -400, "5"), number(false, 0, ""),           number(false, -400, "5"),
      number(false, 0, "12"),  number(false, 0, "1200000001"), number(false, 0, "13"),
      number(false, 1, "1"),
  };
  for (std::size_t i = 0; i < std::size(ascending); ++i) {
    for (std::size_t j = 0; j < std::size(ascending); ++j) {
      const int expected = i < j ? -1 : (i > j ? 1 : 0);
      EXPECT_EQ(compare_printed(ascending[i], ascending[j]), expected)
          << format_printed(ascending[i]) << " against " << format_printed(ascending[j]);
    }
  }
}

// The formatter's own exact arithmetic must give the text of the library's correctly rounded
// conversion, the rounding of ties and the carry into the next power of ten included (tools/
// verify_number_format checks every Real). Spread over the cores: every 13th Real from 2^-18 to
// 2^24, every Real near each power of ten and each carry boundary, every Real with a short
// significand (where ties occur), and a spread of each binary exponent, subnormals included.
TEST(FormatNumber, FastDigitsAgreeWithTheLibraryConversion) {
  std::vector<std::uint32_t> patterns;
  for (std::uint32_t p = bits(0x1p-18f); p < bits(0x1p24f); p += 13) {
    patterns.push_back(p);
  }
  for (double power = 1e-45; power < 3e38; power *= 10) {
    for (const double edge : {power, power * (1 - 5e-8)}) {
      const std::uint32_t centre = bits(static_cast<Real>(edge));
      for (std::uint32_t p = centre - std::min(centre, 2000u); p < centre + 2000; ++p) {
        patterns.push_back(p);
      }
    }
  }
  const std::uint32_t infinity = bits(std::numeric_limits<Real>::infinity());
  for (std::uint32_t p = 0; p < infinity; p += 1u << 12) {
    patterns.push_back(p);
  }
  for (std::uint32_t p = 0; p < infinity; p += 997) {
    patterns.push_back(p);
  }

  // The sweep runs over the positions in the list; a failure names its position.
  const testing::Failures failures = testing::failing_patterns(
      [&](std::uint32_t index) {
        const Real x = from_bits(patterns[index]);
        return format_number(x) == reference::number_text(x) &&
               format_number(-x) == reference::number_text(-x);
      },
      0, static_cast<std::uint32_t>(patterns.size() - 1));
  EXPECT_TRUE(failures.none()) << "positions in the list: " << failures;
}

}  // namespace
}  // namespace cubic
