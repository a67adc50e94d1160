#include "console/printable.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace cubic {
namespace {

TEST(Printable, ShowsControlAndHighBytesInCaretForm) {
  EXPECT_EQ(detail::printable(std::string("a\x1b[2J\x7f\t\0", 8)), "a^[[2J^?^I^@");
  EXPECT_EQ(detail::printable("\xc3\xa9\x9b"), "M-CM-)M-^[");
}

// In a UTF-8 locale a character that can be shown is kept as typed, but those that set the
// direction of the text around them, which would reorder what the line shows, are shown by their
// bytes; their neighbours in the code table are kept.
TEST(Printable, ShowsDirectionControlsByTheirBytesInUtf8) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const struct {
    const char* typed;
    const char* shown;
  } CASES[] = {
      {"1,\u202a2", "1,M-bM-^@M-*2"},  // left-to-right embedding, the first
      {"1,\u202b2", "1,M-bM-^@M-+2"},
      {"1,\u202c2", "1,M-bM-^@M-,2"},
      {"1,\u202d2", "1,M-bM-^@M--2"},
      {"1,\u202e2", "1,M-bM-^@M-.2"},  // right-to-left override, the last of the first run
      {"1,\u20662", "1,M-bM-^AM-&2"},  // left-to-right isolate
      {"1,\u20672", "1,M-bM-^AM-'2"},
      {"1,\u20682", "1,M-bM-^AM-(2"},
      {"1,\u20692", "1,M-bM-^AM-)2"},                            // pop directional isolate
      {"\u202f\u206a\u2212\u00e9", "\u202f\u206a\u2212\u00e9"},  // neighbours and others
  };
  for (const auto& c : CASES) {
    EXPECT_EQ(detail::printable(c.typed), c.shown) << c.typed;
  }
  std::setlocale(LC_CTYPE, "C");
}

// Lines of every length to 17 (two whole steps of eight bytes and a part), each with one byte just
// outside the printable range, or just inside it, at each place.
TEST(Printable, FindsAnUnprintableByteAnywhereInALine) {
  constexpr struct {
    char byte;
    bool printable;
  } EDGES[] = {{'\x1f', false}, {' ', true},     {'~', true},     {'\x7f', false},
               {'\x80', false}, {'\xa0', false}, {'\xff', false}, {'\0', false}};
  for (std::size_t size = 1; size <= 17; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (const auto& edge : EDGES) {
        std::string line(size, 'a');
        line[at] = edge.byte;
        EXPECT_EQ(detail::is_printable(line), edge.printable)
            << "size " << size << ", byte " << static_cast<int>(edge.byte) << " at " << at;
      }
    }
  }
  EXPECT_TRUE(detail::is_printable(""));
}

}  // namespace
}  // namespace cubic
