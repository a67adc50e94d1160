#include "console/terminal/printable.hpp"

#include <gtest/gtest.h>

#include <string>

namespace cubic {
namespace {

TEST(Printable, ShowsControlAndHighBytesInCaretForm) {
  EXPECT_EQ(detail::printable(std::string("a\x1b[2J\x7f\t\0", 8)), "a^[[2J^?^I^@");
  EXPECT_EQ(detail::printable("\xc3\xa9\x9b"), "M-CM-)M-^[");
}

}  // namespace
}  // namespace cubic
