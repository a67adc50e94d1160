// The record of the screen's current line: what a redraw after `fg` writes again, and whether a
// signal that ends the program must end a line first.

#include "console/screen_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cubic::detail {
namespace {

struct Shown {
  const char* name;
  std::vector<std::string> writes;  // as they reached the screen, in turn
  std::string text;                 // the current line afterwards
  bool mid_line;
};

void PrintTo(const Shown& c, std::ostream* out) {
  *out << c.name;
}

const Shown SHOWN[] = {
    {"OneLineOpen", {"Again? "}, "Again? ", true},
    {"LineEnded", {"x1= 1\n"}, "", false},
    {"LastLineAfterEnds", {"a\nb\n\nAgain? "}, "Again? ", true},
    {"LineInPieces", {"Aga", "in? "}, "Again? ", true},
    {"NewLineInLaterWrite", {"old", "er\nnew"}, "new", true},
    // A fresh line made with a row of spaces and a carriage return: what follows it starts the
    // line again, so that a second redraw writes only the question.
    {"AfterCarriageReturn", {"Again? ", "       \r", "Again? "}, "Again? ", true},
    {"FreshLineByLineEnd", {"Again? ", "\r\n", "Again? "}, "Again? ", true},
    {"EmptyWriteChangesNothing", {"Again? ", ""}, "Again? ", true},
};

class ScreenLineShown : public ::testing::TestWithParam<Shown> {};

TEST_P(ScreenLineShown, KeepsTheCurrentLineOfATerminal) {
  ScreenLine screen(1, true);
  for (const std::string& bytes : GetParam().writes) {
    screen.shown(bytes);
  }
  EXPECT_EQ(screen.text(), GetParam().text);
  EXPECT_EQ(screen.column(), GetParam().text.size());
  EXPECT_EQ(screen.mid_line(), GetParam().mid_line);
}

INSTANTIATE_TEST_SUITE_P(Writes, ScreenLineShown, ::testing::ValuesIn(SHOWN),
                         [](const auto& info) { return std::string(info.param.name); });

// A file or a pipe is never drawn on again: only whether a line is open is kept.
TEST(ScreenLine, KeepsNoTextOfAScreenThatIsNoTerminal) {
  ScreenLine screen(1, false);
  screen.shown("Again? ");
  EXPECT_EQ(screen.text(), "");
  EXPECT_TRUE(screen.mid_line());
  screen.shown("no\n");
  EXPECT_FALSE(screen.mid_line());
}

// A write under way counts as shown for a signal, and the line editor's own drawing counts too.
TEST(ScreenLine, CountsAWriteUnderWayAndTheEditorsDrawing) {
  ScreenLine screen(1, true);
  screen.will_show("Again? ");
  EXPECT_TRUE(screen.mid_line());
  screen.will_show("no\n");
  EXPECT_FALSE(screen.mid_line());
  screen.editor_draws("a,b,c,d? ");
  EXPECT_TRUE(screen.mid_line());
  EXPECT_EQ(screen.text(), "a,b,c,d? ");
  screen.editor_ended_line();
  EXPECT_FALSE(screen.mid_line());
  EXPECT_EQ(screen.text(), "");
}

}  // namespace
}  // namespace cubic::detail
