#include "console/console.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "screen.hpp"

namespace cubic {
namespace {

using testing::Screen;

// ---- Output position and print zones ------------------------------------------------------------

TEST(ConsoleOutput, ZonesStartEveryFourteenColumnsAndAlwaysLeaveASpace) {
  Screen screen;
  Console& console = screen.console();
  console.write_text("x1=", Separator::Adjacent);
  console.write_number(printed_real(-0.87298f), Separator::NextZone);
  console.write_text("x2=", Separator::Adjacent);
  console.write_number(printed_real(6.87298f), Separator::NextZone);
  console.write_text("x3=", Separator::Adjacent);
  console.write_number(printed_real(1.0f), Separator::EndLine);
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

// Empty lines are gathered as a count and stored with the next item. Runs of every length from 0
// to 70, between texts of varying length, over about 200 KiB, so that runs and texts meet the end
// of the output block at every offset; what arrives is each item in order.
TEST(ConsoleOutput, RunsOfEmptyLinesKeepTheirPlaceAcrossTheOutputBlock) {
  Screen screen;
  Console& console = screen.console();
  std::string expected;
  for (int item = 0; item < 12000; ++item) {
    const int run = item * 7 % 71;
    for (int line = 0; line < run; ++line) {
      console.write_text("", Separator::EndLine);
    }
    expected += std::string(static_cast<std::size_t>(run), '\n');
    const std::string text =
        std::to_string(item) + std::string(static_cast<std::size_t>(item % 13), '.');
    console.write_text(text, item % 3 == 0 ? Separator::Adjacent : Separator::EndLine);
    expected += text + (item % 3 == 0 ? "" : "\n");
  }
  console.write_text("", Separator::EndLine);
  console.write_text("", Separator::EndLine);
  EXPECT_EQ(screen.text(), expected + "\n\n");
}

// A number, made in place, needs room for its longest text: written where the block is nearly
// full, or just after the block has gone out, it arrives whole, in order, behind the line end
// counted before it, and so do the spaces to the next zone. The
// block holds 64 KiB; the text before the items ends at every offset across its last bytes.
TEST(ConsoleOutput, NumbersAndZoneSpacesArriveWholeWhereTheBlockIsNearlyFull) {
  constexpr std::size_t BLOCK = 64 * 1024;
  for (std::size_t fill = BLOCK - 48; fill <= BLOCK + 8; ++fill) {
    Screen screen;
    Console& console = screen.console();
    const std::string before(fill, 'a');
    console.write_text(before, Separator::Adjacent);
    console.write_text("", Separator::EndLine);
    console.write_number(printed_real(-0.87298f), Separator::NextZone);
    console.write_text("x2=", Separator::Adjacent);
    console.write_number(printed_real(6.87298f), Separator::EndLine);
    ASSERT_EQ(screen.text(), before + "\n-0.87298      x2= 6.87298\n")
        << "after " << fill << " bytes";
  }
}

// The output block's copy of a short text: every size from none to several of its sixteen-byte
// moves, from each offset of a word, gives exactly the text's bytes and leaves the bytes around it
// alone.
TEST(CopyShort, CopiesEverySizeExactlyAndNothingBeyond) {
  std::string source(120, ' ');
  for (std::size_t i = 0; i < source.size(); ++i) {
    source[i] = static_cast<char>('!' + i % 90);
  }
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t size = 0; size <= 100; ++size) {
      std::string block(140, '#');
      detail::copy_short(block.data() + 10 + offset, source.data() + offset, size);
      const std::string expected = std::string(10 + offset, '#') + source.substr(offset, size) +
                                   std::string(130 - offset - size, '#');
      ASSERT_EQ(block, expected) << "size " << size << ", offset " << offset;
    }
  }
}

// ---- Reading a line of numbers and keys ---------------------------------------------------------

// The values of the line that read_numbers takes behind the prompt "> ".
template <std::size_t N>
std::array<Real, N> values_read(Console& console) {
  std::array<Number, N> numbers;
  console.read_numbers("> ", numbers);
  std::array<Real, N> values{};
  for (std::size_t i = 0; i < N; ++i) {
    values[i] = numbers[i].value;
  }
  return values;
}

// The coefficient line as a piped session shows it: the prompt, the line taken (as a terminal
// would have echoed it), then a problem line and the prompt again until a line is good.
TEST(ReadNumbers, EchoesPipedLinesAndAsksAgainUntilALineIsGood) {
  Screen screen("1,2,3\n\x1b[31m\n1,-6,11,-6\r\n");
  const std::array<Real, 4> values = values_read<4>(screen.console());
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
  const std::array<Real, 4> values = values_read<4>(screen.console());
  EXPECT_EQ(values, (std::array<Real, 4>{1, 2, 3, 4}));
  EXPECT_EQ(screen.text(), "> " + std::string(1000, '9') +
                               "...\n"
                               "The line is longer than 1000 characters.\n"
                               "> 1,2,3,4\n");
}

// The console's limit on a line comes before its numbers: 1000 characters are a line, 1001 are
// refused whatever they hold, and the text names the limit.
TEST(ReadNumberLine, RefusesALineLongerThanTheLimitBeforeReadingIt) {
  std::array<Number, 4> numbers;
  EXPECT_EQ(read_number_line("1,2,3," + std::string(993, ' ') + "4", numbers), "");
  EXPECT_EQ(read_number_line(std::string(1000, ' ') + "1", numbers),
            "The line is longer than 1000 characters.");
  EXPECT_EQ(read_number_line(std::string(1001, ','), numbers),
            "The line is longer than 1000 characters.");
}

// Seventeen numbers, one more than the store read_numbers once had: each gets its value.
TEST(ReadNumbers, StoresEveryDestinationOfALongList) {
  Screen screen("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\n");
  const std::array<Real, 17> values = values_read<17>(screen.console());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(values[i], static_cast<Real>(i + 1));
  }
  EXPECT_EQ(screen.text(), "> 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\n");
}

TEST(ReadKey, GivesPipedCharactersOneByOneAndDropsTheRestOfAnAnsweredLine) {
  Screen screen("x yes\n1,2,3,4\n");
  EXPECT_EQ(screen.console().read_key(), 'x');
  EXPECT_EQ(screen.console().read_key(), ' ');
  EXPECT_EQ(screen.console().read_key(), 'y');
  const std::array<Real, 4> values = values_read<4>(screen.console());
  EXPECT_EQ(values, (std::array<Real, 4>{1, 2, 3, 4}));
  EXPECT_EQ(screen.text(), "> 1,2,3,4\n");  // keys are never echoed
}

}  // namespace
}  // namespace cubic
