// The program at a real (pseudo-)terminal: keys without Enter and without echo, and the
// terminal's settings as they were found, however the program ends.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "program.hpp"

namespace cubic {
namespace {

using testing::TerminalSession;

const std::string PROMPT = "Enter a,b,c,d (separated by comma's) : ";
const std::string QUESTION = "Solve another equation? (Y/N) : ";

TEST(Terminal, KeysAtTheQuestionNeedNoEnterAndAreNotShown) {
  TerminalSession session;
  const std::string before = session.settings();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("1,-6,11,-6\r");  // Enter sends a carriage return; the terminal makes it a line end
  ASSERT_TRUE(session.wait_for("x1= 1         x2= 3         x3= 2\r\n\r\n" + QUESTION));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("x7 ");
  EXPECT_EQ(session.settle(300), "");  // ignored keys show nothing
  session.type("y");
  ASSERT_TRUE(session.wait_for("yes\r\n"));
  EXPECT_TRUE(session.screen().find(QUESTION + "yes\r\n") != std::string::npos);
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("0,1,2,3\r");
  ASSERT_TRUE(session.wait_for("a=0 : use program KWADRA\r\n\r\n" + QUESTION));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
  EXPECT_TRUE(session.screen().ends_with(QUESTION + "no\r\n"));
  EXPECT_EQ(session.settings(), before);
}

struct Ending {
  const char* name;
  bool at_question;  // otherwise at the coefficient prompt
  const char* key;
  int status;
};

void PrintTo(const Ending& c, std::ostream* out) {
  *out << c.name;
}

const Ending ENDINGS[] = {
    {"CtrlDAtThePrompt", false, "\x04", 0},
    {"CtrlDAtTheQuestion", true, "\x04", 0},
    {"CtrlCAtThePrompt", false, "\x03", 128 + 2},
    {"CtrlCAtTheQuestion", true, "\x03", 128 + 2},
    {"CtrlBackslashAtTheQuestion", true, "\x1c", 128 + 3},
};

class TerminalEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(TerminalEnding, LeavesTheTerminalAsItWasFound) {
  const Ending& ending = GetParam();
  TerminalSession session;
  const std::string before = session.settings();
  ASSERT_TRUE(session.wait_for(PROMPT));
  if (ending.at_question) {
    session.type("1,0,0,-8\r");
    ASSERT_TRUE(session.wait_for(QUESTION));
    ASSERT_TRUE(session.wait_for_key_mode());
  }
  session.type(ending.key);
  EXPECT_EQ(session.finish(), ending.status);
  EXPECT_TRUE(session.screen().ends_with("\r\n")) << "the line is ended";
  EXPECT_EQ(session.settings(), before);
}

INSTANTIATE_TEST_SUITE_P(Endings, TerminalEnding, ::testing::ValuesIn(ENDINGS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cubic
