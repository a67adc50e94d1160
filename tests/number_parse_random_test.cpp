// The reader of a line of numbers beside the library's conversion, over lines made at random: it
// takes exactly the lines whose every field the library reads whole, with the library's correctly
// rounded values, whichever of its own paths (the short decimals' or the general one) a number
// takes; and the record it keeps of each number is that number.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/number_parse.hpp"
#include "tests/bits.hpp"
#include "tests/number_text.hpp"

namespace cubic {
namespace {

using testing::bits;

// The library's reading of one whole field, blanks around it dropped: false when the field is not
// wholly one decimal number in range. The library takes no '+' and no "inf" or "nan" here, as the
// lines below hold no letter but e and E.
bool library_value(std::string_view field, Real& value) {
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) {
    field.remove_prefix(1);
  }
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) {
    field.remove_suffix(1);
  }
  if (field.size() > 1 && field[0] == '+' && field[1] != '-' && field[1] != '+') {
    field.remove_prefix(1);
  }
  const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
  return result.ec == std::errc() && result.ptr == field.data() + field.size();
}

// The number that a record holds, written out again and read by the library.
Real value_of_record(const DecimalNumber& decimal) {
  const std::string text = std::string(decimal.negative ? "-" : "") + std::string(decimal.whole) +
                           "." + std::string(decimal.fraction) + "e" +
                           std::to_string(decimal.exponent);
  Real value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) {
      return fields;
    }
    start = comma + 1;
  }
}

// The reader takes a line exactly when it has four fields that are each one number as the library
// reads it, and gives the same bits. Lines from a fixed seed, of the pieces that numbers and their
// separators are made of in any order, so that every kind of slip in the form turns up.
TEST(ParseNumbersAtRandom, TakesExactlyTheLibrarysNumbersAndGivesTheirValues) {
  constexpr std::string_view PIECES[] = {"1", "23", "0",  "456", "0078", "9", ".",  ".", "-", "+",
                                         "e", "E",  "e-", "e+",  "1",    " ", "\t", ",", "x"};
  std::mt19937 random(7);
  std::size_t accepted = 0;
  for (int round = 0; round < 300000; ++round) {
    std::string line;
    for (int field = 0; field < 4; ++field) {
      line += field == 0 ? "" : ",";
      for (unsigned piece = 1 + random() % 4; piece > 0; --piece) {
        line += PIECES[random() % std::size(PIECES)];
      }
    }
    const std::vector<std::string_view> fields = fields_of(line);
    std::array<Real, 4> expected{};
    bool library_takes = fields.size() == expected.size();
    for (std::size_t i = 0; library_takes && i < fields.size(); ++i) {
      library_takes = library_value(fields[i], expected[i]);
    }
    std::array<Number, 4> numbers;
    const bool taken = parse_numbers(line, numbers).empty();
    ASSERT_EQ(taken, library_takes) << line;
    for (std::size_t i = 0; taken && i < numbers.size(); ++i) {
      ASSERT_EQ(bits(numbers[i].value), bits(expected[i])) << line << " field " << i + 1;
      ASSERT_EQ(bits(value_of_record(numbers[i].decimal)), bits(expected[i])) << line;
    }
    accepted += taken;
  }
  EXPECT_GT(accepted, 1000u);  // the sample reaches the reader's paths, not only its refusals
}

// Whole numbers of any size up to 2^64, so that as many lie above the short decimals' 2^53 as
// below it, with the point anywhere and exponents around their +-22: the values are the library's,
// and the few beyond 3.4E38 are refused as too large.
TEST(ParseNumbersAtRandom, LongDigitStringsAndLargePowersAgreeWithTheLibrary) {
  std::mt19937_64 random(20261222);
  constexpr int ROUNDS = 200000;
  for (int round = 0; round < ROUNDS; ++round) {
    std::string line;
    for (int field = 0; field < 4; ++field) {
      std::string number = std::to_string(random() >> random() % 64);
      const std::size_t point = random() % (number.size() + 1);  // number.size(): no point
      if (point < number.size()) {
        number.insert(point, ".");
      }
      if (random() % 2 != 0) {
        number += 'e' + std::to_string(static_cast<int>(random() % 51) - 25);
      }
      line += (field == 0 ? "" : ",") + (random() % 2 != 0 ? "-" + number : number);
    }
    const std::vector<std::string_view> fields = fields_of(line);
    std::array<Real, 4> expected{};
    bool library_takes = true;  // all but those beyond the range of a Real
    for (std::size_t i = 0; library_takes && i < fields.size(); ++i) {
      library_takes = library_value(fields[i], expected[i]);
    }
    std::array<Number, 4> numbers;
    const std::string problem = parse_numbers(line, numbers);
    ASSERT_EQ(problem.empty(), library_takes) << line;
    ASSERT_TRUE(library_takes || problem.ends_with(" is too large.")) << line;
    for (std::size_t i = 0; library_takes && i < fields.size(); ++i) {
      ASSERT_EQ(bits(numbers[i].value), bits(expected[i])) << line << " field " << i + 1;
    }
  }
}

// Decimals within half a double's step of a point halfway between two Reals: their correctly
// rounded double is that point, and narrowing it would round to even, the wrong way for these.
// The whole reading of the line must still give the library's value.
TEST(ParseNumbersAtRandom, DecimalsNextToAHalfwayPointRoundTheWayTheyLie) {
  for (const char* number : {"0.01562501024454832", "0.01562501583248377", "0.0625000037252903"}) {
    Real expected = 0;
    ASSERT_TRUE(library_value(number, expected));
    const double nearest_double = std::strtod(number, nullptr);
    ASSERT_NE(bits(static_cast<Real>(nearest_double)), bits(expected)) << number;  // a real trap
    std::array<Real, 4> values{};
    ASSERT_EQ(testing::parse_number_line(std::string(number) + ",1,1,1", values), "");
    EXPECT_EQ(bits(values[0]), bits(expected)) << number;
  }
}

}  // namespace
}  // namespace cubic
