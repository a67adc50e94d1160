#include "console/printable.hpp"

#include <gtest/gtest.h>

#include <string>

namespace cubic {
namespace {

TEST(Printable, ShowsControlAndHighBytesInCaretForm) {
  EXPECT_EQ(detail::printable(std::string("a\x1b[2J\x7f\t\0", 8)), "a^[[2J^?^I^@");
  EXPECT_EQ(detail::printable("\xc3\xa9\x9b"), "M-CM-)M-^[");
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
