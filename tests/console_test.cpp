#include "console/console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/terminal/number_format.hpp"
#include "console/terminal/number_parse.hpp"
#include "console/terminal/printable.hpp"
#include "screen.hpp"

namespace cubic {
namespace {

using detail::format_number;
using detail::parse_number_line;
using testing::Screen;

// ---- Number forms -------------------------------------------------------------------------------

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

// ---- Output position and print zones ------------------------------------------------------------

TEST(ConsoleOutput, ZonesStartEveryFourteenColumnsAndAlwaysLeaveASpace) {
  Screen screen;
  Console& console = screen.console();
  console.write_text("x1=", Separator::Adjacent);
  console.write_number(-0.87298f, Separator::NextZone);
  console.write_text("x2=", Separator::Adjacent);
  console.write_number(6.87298f, Separator::NextZone);
  console.write_text("x3=", Separator::Adjacent);
  console.write_number(1.0f, Separator::EndLine);
  // An item that ends exactly at a zone boundary (column 14) moves on to the next one (28).
  console.write_text("exactly14chars", Separator::NextZone);
  console.write_text("b", Separator::EndLine);
  // An item longer than a zone: the next zone after it.
  console.write_text("fifteen chars!!", Separator::NextZone);
  console.write_text("c", Separator::Adjacent);
  console.write_text("", Separator::EndLine);
  console.write_text("", Separator::EndLine);
  EXPECT_EQ(screen.text(),
            "x1=-0.87298   x2= 6.87298   x3= 1\n"
            "exactly14chars              b\n"
            "fifteen chars!!             c\n"
            "\n");
}

TEST(TextPosition, CountsFromOneAndGivesZeroWhenAbsent) {
  EXPECT_EQ(text_position("YyNn", "Y"), 1);
  EXPECT_EQ(text_position("YyNn", "n"), 4);
  EXPECT_EQ(text_position("YyNn", "x"), 0);
  EXPECT_EQ(text_position("Yy", "N"), 0);
  EXPECT_EQ(text_position("YyNn", std::string(1, '\0')), 0);
}

// ---- Reading a line of numbers ------------------------------------------------------------------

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
  };
  for (const Case& c : cases) {
    std::array<Real, 4> values{};
    EXPECT_EQ(parse_number_line(c.line, values), "") << c.line;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Bit for bit: correctly rounded conversion, and the sign of -0 kept.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(values[i]), std::bit_cast<std::uint32_t>(c.values[i]))
          << c.line << " value " << i + 1;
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
      {std::string(1000, ' ') + "1", "The line is longer than 1000 characters."},
  };
  for (const Case& c : cases) {
    std::array<Real, 4> values = {7, 7, 7, 7};
    EXPECT_EQ(parse_number_line(c.line, values), c.problem) << c.line;
    EXPECT_EQ(values, (std::array<Real, 4>{7, 7, 7, 7})) << c.line;
  }
  // Exactly 1000 characters is still a line.
  std::array<Real, 4> values{};
  EXPECT_EQ(parse_number_line("1,2,3," + std::string(993, ' ') + "4", values), "");
}

// The coefficient line as a piped session shows it: the prompt, the line taken (as a terminal
// would have echoed it), then a problem line and the prompt again until a line is good.
TEST(ReadNumbers, EchoesPipedLinesAndAsksAgainUntilALineIsGood) {
  Screen screen("1,2,3\n\x1b[31m\n1,-6,11,-6\r\n");
  std::array<Real, 4> values{};
  const std::array<Real*, 4> destinations = {&values[0], &values[1], &values[2], &values[3]};
  screen.console().read_numbers("> ", destinations);
  screen.console().write_text("after", Separator::EndLine);
  EXPECT_EQ(values, (std::array<Real, 4>{1, -6, 11, -6}));
  EXPECT_EQ(screen.text(),
            "> 1,2,3\n"
            "Please type 4 numbers separated by commas (found 3).\n"
            "> ^[[31m\n"
            "Please type 4 numbers separated by commas (found 1).\n"
            "> 1,-6,11,-6\n"
            "after\n");
}

TEST(ReadNumbers, TakesOverlongLinesWithoutKeepingThem) {
  const std::string long_line(5000, '9');
  Screen screen(long_line + "\n1,2,3,4\n");
  std::array<Real, 4> values{};
  const std::array<Real*, 4> destinations = {&values[0], &values[1], &values[2], &values[3]};
  screen.console().read_numbers("> ", destinations);
  EXPECT_EQ(values, (std::array<Real, 4>{1, 2, 3, 4}));
  EXPECT_EQ(screen.text(), "> " + std::string(1000, '9') +
                               "...\n"
                               "The line is longer than 1000 characters.\n"
                               "> 1,2,3,4\n");
}

TEST(ReadKey, GivesPipedCharactersOneByOneAndDropsTheRestOfAnAnsweredLine) {
  Screen screen("x yes\n1,2,3,4\n");
  EXPECT_EQ(screen.console().read_key(), "x");
  EXPECT_EQ(screen.console().read_key(), " ");
  EXPECT_EQ(screen.console().read_key(), "y");
  std::array<Real, 4> values{};
  const std::array<Real*, 4> destinations = {&values[0], &values[1], &values[2], &values[3]};
  screen.console().read_numbers("> ", destinations);
  EXPECT_EQ(values, (std::array<Real, 4>{1, 2, 3, 4}));
  EXPECT_EQ(screen.text(), "> 1,2,3,4\n");  // keys are never echoed
}

TEST(Printable, ShowsControlAndHighBytesInCaretForm) {
  EXPECT_EQ(detail::printable(std::string("a\x1b[2J\x7f\t\0", 8)), "a^[[2J^?^I^@");
  EXPECT_EQ(detail::printable("\xc3\xa9\x9b"), "M-CM-)M-^[");
}

}  // namespace
}  // namespace cubic

namespace cubic {
namespace {

// The exact integer path for the fixed form must give the library's digits, the rounding of ties
// and the carry into the next power of ten included. Spread over the cores: every 13th Real from
// 2^-18 to 2^24, every Real near each power of ten and each carry boundary, and every Real with a
// short significand (where ties occur).
TEST(FormatNumber, FastDigitsAgreeWithTheLibraryConversion) {
  std::vector<std::uint32_t> patterns;
  const auto pattern_of = [](Real x) { return std::bit_cast<std::uint32_t>(x); };
  for (std::uint32_t p = pattern_of(0x1p-18f); p < pattern_of(0x1p24f); p += 13) {
    patterns.push_back(p);
  }
  for (double power = 1e-6; power < 2e7; power *= 10) {
    for (const double edge : {power, power * (1 - 5e-8)}) {
      const std::uint32_t centre = pattern_of(static_cast<Real>(edge));
      for (std::uint32_t p = centre - 2000; p < centre + 2000; ++p) {
        patterns.push_back(p);
      }
    }
  }
  for (std::uint32_t p = pattern_of(0x1p-18f); p < pattern_of(0x1p24f); p += 1u << 12) {
    patterns.push_back(p);
  }

  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::size_t> differences{0};
  std::atomic<std::uint32_t> first{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (std::size_t i = t; i < patterns.size(); i += threads) {
        const Real x = std::bit_cast<Real>(patterns[i]);
        for (const Real signed_x : {x, -x}) {
          if (format_number(signed_x) != format_number(signed_x, true) && differences++ == 0) {
            first = patterns[i];
          }
        }
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  EXPECT_EQ(differences, 0u) << "first at pattern 0x" << std::hex << first;
}

}  // namespace
}  // namespace cubic

namespace cubic {
namespace {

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
    if (std::bit_cast<std::uint32_t>(values[0]) != std::bit_cast<std::uint32_t>(expected) &&
        differences++ == 0) {
      first = number;
    }
  }
  EXPECT_EQ(differences, 0u) << "first: " << first;
}

}  // namespace
}  // namespace cubic
