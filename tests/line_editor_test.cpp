// The line editor at a (pseudo-)terminal: the screen shows each key once and stays right when the
// window changes, keys that send sequences type nothing stray, and neither an odd window nor an
// unknown terminal type gets in the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/terminal_session.hpp"

namespace cubic {
namespace {

using testing::TerminalSession;

const std::string PROMPT = "Enter a,b,c,d (separated by comma's) : ";
const std::string QUESTION = "Solve another equation? (Y/N) : ";
const std::string QUESTION_SHOWN = "Solve another equation? (Y/N) :";  // as screen_lines has it
const std::vector<std::string> ONE_TWO_THREE = {
    "three separate real roots:", "x1= 1         x2= 3         x3= 2", "", QUESTION_SHOWN};

std::vector<std::string> last_lines(const TerminalSession& session, std::size_t count) {
  const std::vector<std::string> lines = session.screen_lines();
  return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
}

// Keys that come while the prompt is being drawn (here: sent the moment "yes" arrives, in the
// same write as the next pass's screen) are shown once, by the editor, never first by the
// terminal's own echo as well.
TEST(Editor, KeysTypedAsThePromptAppearsAreShownOnce) {
  TerminalSession session;
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("1,-6,11,-6\r");
  for (int pass = 0; pass < 20; ++pass) {
    ASSERT_TRUE(session.wait_for(QUESTION));
    session.type("y");
    ASSERT_TRUE(session.wait_for("yes\r\n"));
    session.type("1,-6,11,-6\r");
  }
  ASSERT_TRUE(session.wait_for(QUESTION));
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
  int prompts = 0;
  for (const std::string& line : session.screen_lines()) {
    if (line.starts_with(PROMPT)) {
      EXPECT_EQ(line, PROMPT + "1,-6,11,-6");
      ++prompts;
    } else {
      EXPECT_EQ(line.find("1,-6"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(prompts, 21);
}

// A line of 100 characters in a window of 100 columns wraps; the window is made 60 columns wide,
// the line edited and replaced, the window widened again: each time the screen shows the prompt
// and the line as they are, nothing of the old line, and the lines above as they were.
TEST(Editor, AChangeOfWidthWhileALineWrapsDrawsItAgain) {
  TerminalSession::Setup setup;
  setup.columns = 100;
  setup.rows = 30;
  TerminalSession session(setup);
  ASSERT_TRUE(session.wait_for(PROMPT));
  const std::string ones(100, '1');
  session.type(ones);
  ASSERT_TRUE(session.wait_for_last_line(std::string(39, '1')));
  const std::vector<std::string> banner = {"     a*x^3 + b*x^2 + c*x + d = 0", ""};

  session.resize(60, 30);
  ASSERT_TRUE(session.wait_for(PROMPT)) << "drawn again";
  session.settle(100);
  std::vector<std::string> wrapped = banner;
  wrapped.insert(wrapped.end(),
                 {PROMPT + ones.substr(0, 21), ones.substr(0, 60), ones.substr(0, 19)});
  EXPECT_EQ(last_lines(session, 5), wrapped);

  session.type(
      "\x7f\x15"
      "1,-6,11,-6");  // Backspace, Ctrl-U, a new line
  ASSERT_TRUE(session.wait_for_last_line(PROMPT + "1,-6,11,-6"));
  std::vector<std::string> replaced = banner;
  replaced.push_back(PROMPT + "1,-6,11,-6");
  EXPECT_EQ(last_lines(session, 3), replaced);

  session.resize(100, 30);
  ASSERT_TRUE(session.wait_for(PROMPT)) << "drawn again";
  session.settle(100);
  EXPECT_EQ(last_lines(session, 3), replaced);

  session.type("\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  std::vector<std::string> solved = replaced;
  solved.push_back("");
  solved.insert(solved.end(), ONE_TWO_THREE.begin(), ONE_TWO_THREE.end());
  EXPECT_EQ(last_lines(session, solved.size()), solved);
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
}

// A terminal that reports a window of 65535 x 65535 cells, from the start and while a line is
// typed: the line is read all the same, and the program stays small.
TEST(Editor, AHugeWindowTakesLittleMemory) {
  TerminalSession::Setup setup;
  setup.columns = 65535;
  setup.rows = 65535;
  TerminalSession session(setup);
  const std::string before = session.settings_at_start();
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("1,-6,11,-6\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  session.resize(80, 24);
  session.type("y");
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("1,-6,");
  ASSERT_TRUE(session.wait_for("1,-6,"));
  session.resize(65535, 65535);
  session.type("11,-6\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
#ifndef CUBIC_SANITIZED  // the sanitizers' allocator and shadow memory say nothing of the program's
  EXPECT_LT(session.peak_memory_kib(), 8 * 1024);
#endif
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.settings(), before);
  const std::vector<std::string> lines = session.screen_lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ONE_TWO_THREE[1]), 2) << "both passes solved";
}

// A terminal type without a description: the editor makes do with a basic one, and says nothing.
TEST(Editor, AnUnknownTerminalTypeIsTakenQuietly) {
  TerminalSession::Setup setup;
  setup.terminal_type = "no-such-terminal";
  TerminalSession session(setup);
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("1,-6,11,-6\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
  std::string start;
  for (int line = 0; line < 24; ++line) {
    start += "\r\n";
  }
  start += "SOLVE A CUBIC EQUATION\r\n     a*x^3 + b*x^2 + c*x + d = 0\r\n\r\n" + PROMPT;
  EXPECT_TRUE(session.screen().starts_with(start)) << session.screen();
  std::vector<std::string> solved = {PROMPT + "1,-6,11,-6", ""};
  solved.insert(solved.end(), ONE_TWO_THREE.begin(), ONE_TWO_THREE.end());
  solved.back() += " no";
  solved.push_back("");
  EXPECT_EQ(last_lines(session, solved.size()), solved);
}

// ---- Keys ---------------------------------------------------------------------------------------

// Keys typed at the prompt, then Enter, and the line then solved.
struct EditingKey {
  const char* name;
  std::string keys;
  const char* line;
};

void PrintTo(const EditingKey& key, std::ostream* out) {
  *out << key.name;
}

// A key that sends a sequence, pressed after "1,-6,11,6" and Left, before "-": keys without an
// editing action leave "1,-6,11,-6".
std::string after_left(const char* sequence) {
  return std::string("1,-6,11,6\x1b[D") + sequence + "-";
}

const char* const UNCHANGED = "1,-6,11,-6";
const EditingKey EDITING_KEYS[] = {
    {"PageUp", after_left("\x1b[5~"), UNCHANGED},
    {"PageDown", after_left("\x1b[6~"), UNCHANGED},
    {"Insert", after_left("\x1b[2~"), UNCHANGED},
    {"F1", after_left("\x1bOP"), UNCHANGED},
    {"F4", after_left("\x1bOS"), UNCHANGED},
    {"F5", after_left("\x1b[15~"), UNCHANGED},
    {"F8", after_left("\x1b[19~"), UNCHANGED},
    {"F10", after_left("\x1b[21~"), UNCHANGED},
    {"F12", after_left("\x1b[24~"), UNCHANGED},
    {"ShiftF3", after_left("\x1b[1;2R"), UNCHANGED},
    {"CtrlF6", after_left("\x1b[17;5~"), UNCHANGED},
    {"AltF11", after_left("\x1b[23;3~"), UNCHANGED},
    {"CtrlAltShiftF12", after_left("\x1b[24;8~"), UNCHANGED},
    {"ShiftPageUp", after_left("\x1b[5;2~"), UNCHANGED},
    {"CtrlInsert", after_left("\x1b[2;5~"), UNCHANGED},
    {"Vt220F1", after_left("\x1b[11~"), UNCHANGED},
    {"Vt220F20", after_left("\x1b[34~"), UNCHANGED},
    {"LinuxConsoleF1", after_left("\x1b[[A"), UNCHANGED},
    {"LinuxConsoleF5", after_left("\x1b[[E"), UNCHANGED},
    {"CtrlUpWithNoEarlierLine", after_left("\x1b[1;5A"), UNCHANGED},
    {"CtrlLeftGoesBackAWord", after_left("\x1b[1;5D"), "1,-6,-11,6"},
    {"AltLeftGoesBackAWord", after_left("\x1b[1;3D"), "1,-6,-11,6"},
    {"CtrlHome", after_left("\x1b[1;5H"), "-1,-6,11,6"},
    {"Vt220Home", after_left("\x1b[1~"), "-1,-6,11,6"},
    {"RxvtHome", after_left("\x1b[7~"), "-1,-6,11,6"},
    // The control keys of the README's list.
    {"CtrlBGoesBack", "1,-6,11,6\x02-", UNCHANGED},
    {"CtrlFGoesOn", "1,-6,11,6\x02\x02\x06-", UNCHANGED},
    {"CtrlAAndCtrlE",
     "1,-6,11,-\x01\x05"
     "6",
     UNCHANGED},
    {"AltBGoesBackAWord",
     "1,-6,11,6\x1b"
     "b-",
     UNCHANGED},
    {"AltFGoesOnAWord",
     "1,-6,-6\x1b"
     "b\x1b"
     "b\x1b"
     "f,11",
     UNCHANGED},
    {"CtrlRightGoesOnAWord", "1,-6,-6\x1b[1;5D\x1b[1;5D\x1b[1;5C,11", UNCHANGED},
    {"CtrlWErasesTheWordBefore", "1,-6,11,99\x17-6", UNCHANGED},
    {"CtrlKErasesToTheEnd", "1,-6,11,-699\x1b[D\x1b[D\x0b", UNCHANGED},
    {"CtrlTSwapsTwoCharacters", "1,-6,11,6-\x1b[D\x14", UNCHANGED},
    {"CtrlLDrawsTheScreenAgain", "1,-6,11,-6\x0c", UNCHANGED},
};

class EditorKey : public ::testing::TestWithParam<EditingKey> {};

TEST_P(EditorKey, DoesItsActionOrNothing) {
  const EditingKey& key = GetParam();
  TerminalSession session;
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type(key.keys + "\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
  const std::vector<std::string> lines = session.screen_lines();
  const auto typed = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& line) { return line.starts_with(PROMPT); });
  ASSERT_NE(typed, lines.end());
  EXPECT_EQ(*typed, PROMPT + key.line);
  EXPECT_EQ(session.screen().find("Please type"), std::string::npos);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("<ESC"), std::string::npos) << "a sequence screen_lines does not know";
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, EditorKey, ::testing::ValuesIn(EDITING_KEYS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cubic
