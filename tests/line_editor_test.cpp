// The line editor at a (pseudo-)terminal: the screen shows each key once and stays right when the
// window changes, keys that send sequences type nothing stray, and neither an odd window nor an
// unknown terminal type gets in the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/terminal_session.hpp"
#include "tests/terminal_steps.hpp"

namespace cubic {
namespace {

using testing::PROMPT;
using testing::QUESTION;
using testing::QUESTION_SHOWN;
using testing::TerminalSession;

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
  std::vector<std::string> wrapped = banner;
  wrapped.insert(wrapped.end(),
                 {PROMPT + ones.substr(0, 21), ones.substr(0, 60), ones.substr(0, 19)});
  EXPECT_TRUE(session.wait_for_last_lines(wrapped))
      << ::testing::PrintToString(last_lines(session, 5));

  session.type(
      "\x7f\x15"
      "1,-6,11,-6");  // Backspace, Ctrl-U, a new line
  ASSERT_TRUE(session.wait_for_last_line(PROMPT + "1,-6,11,-6"));
  std::vector<std::string> replaced = banner;
  replaced.push_back(PROMPT + "1,-6,11,-6");
  EXPECT_EQ(last_lines(session, 3), replaced);

  session.resize(100, 30);
  ASSERT_TRUE(session.wait_for(PROMPT)) << "drawn again";
  EXPECT_TRUE(session.wait_for_last_lines(replaced))
      << ::testing::PrintToString(last_lines(session, 3));

  session.type("\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  std::vector<std::string> solved = replaced;
  solved.push_back("");
  solved.insert(solved.end(), ONE_TWO_THREE.begin(), ONE_TWO_THREE.end());
  EXPECT_EQ(last_lines(session, solved.size()), solved);
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
}

// After a change of width the terminal has wrapped the line's rows anew: the editor goes up as
// many rows as the prompt and the text before the cursor fill at the new width and draws them
// again from there, so that nothing of the old rows stays above. A control character takes two
// cells (^X), a tab runs to the next multiple of 8. From 80 columns to 35; the cursor at the end
// of the line.
struct Redraw {
  const char* name;
  std::string keys;
  std::string shown;  // the line's cells as the editor draws them at 80 columns
  std::size_t rows_up;
  bool utf8 = false;  // typed in C.UTF-8
};

void PrintTo(const Redraw& redraw, std::ostream* out) {
  *out << redraw.name;
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += text;
  }
  return all;
}

const Redraw REDRAWS[] = {
    // 39 cells of prompt and 54 of line: 93 cells, two rows above the cursor's.
    {"PlainLine", "1." + std::string(43, '0') + ",-6,11,-6",
     "1." + std::string(43, '0') + ",-6,11,-6", 2},
    // 39 + 2, a tab to 48, 3, a tab to 56, 3, a tab to 64, 2, tabs to 72, 80 and 88: 88 cells.
    {"Tabs", "1,\t-6,\t11,\t-6\t\t\t",
     "1," + std::string(7, ' ') + "-6," + std::string(5, ' ') + "11," + std::string(5, ' ') + "-6" +
         std::string(22, ' '),
     2},
    // 39 + 7 + 30 times ^X: 106 cells, three rows up.
    {"ControlCharacters", "1,2,3,4" + repeated("\x18", 30), "1,2,3,4" + repeated("^X", 30), 3},
    // 39 + 8, 16 wide characters to column 79, a space there, as the editor pads a row that a
    // wide character does not fit, then 4 more: at 35 columns, 35 cells, then 12 and 11 wide
    // characters, then the rest in the cursor's row, two rows up (not three, as the 107 bytes of
    // the prompt and the line would make it). Its cells are not counted here: the wait is for the
    // program to have read the keys and waited again.
    {"WideCharacters", "1,2,3,4," + repeated("\u4e2d", 20), "", 2, true},
};

// The rows that `cells` fill in a window `columns` wide, without the spaces at their ends.
std::vector<std::string> rows_of(const std::string& cells, std::size_t columns) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < cells.size(); at += columns) {
    std::string row = cells.substr(at, columns);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

class EditorRedraw : public ::testing::TestWithParam<Redraw> {};

TEST_P(EditorRedraw, GoesUpToThePromptAtTheNewWidth) {
  const Redraw& redraw = GetParam();
  TerminalSession::Setup setup;
  setup.rows = 30;
  if (redraw.utf8) {
    setup.in_program = [] { setenv("LC_ALL", "C.UTF-8", 1); };
  }
  TerminalSession session(setup);
  ASSERT_TRUE(session.wait_for(PROMPT));
  const long reads = session.read_calls();
  session.type(redraw.keys);
  if (redraw.shown.empty()) {
    ASSERT_TRUE(session.wait_for_reads_after(reads));
    session.arrived();
  } else {
    ASSERT_TRUE(session.wait_for_last_lines(rows_of(PROMPT + redraw.shown, 80)))
        << ::testing::PrintToString(last_lines(session, 3));
  }
  const std::size_t before = session.screen().size();
  session.resize(35, 30);
  ASSERT_TRUE(session.wait_for(PROMPT.substr(35))) << "drawn again";
  ASSERT_TRUE(session.wait_until_waiting_for_input()) << "and done drawing";
  session.arrived();
  const std::string drawn = session.screen().substr(before);
  std::size_t ups = 0;
  for (std::size_t at = 0; (at = drawn.find("\x1b[A", at)) != std::string::npos; at += 3) {
    ++ups;
  }
  EXPECT_EQ(ups, redraw.rows_up);
  const std::vector<std::string> lines = last_lines(session, redraw.rows_up + 3);
  EXPECT_EQ(lines[0], "     a*x^3 + b*x^2 + c*x + d = 0") << "no old row above the prompt";
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], PROMPT.substr(0, 35));
  session.type("\x15\x04");  // Ctrl-U erases the line, Ctrl-D on the empty line ends
  EXPECT_EQ(session.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Widths, EditorRedraw, ::testing::ValuesIn(REDRAWS),
                         [](const auto& info) { return std::string(info.param.name); });

// The editor's display holds every cell of the window, up to 1000 columns; in a wider window the
// terminal's own line mode reads the line, where Left is no key but bytes of the line.
struct WideWindow {
  const char* name;
  unsigned short columns;
  std::string after_the_line;
};

void PrintTo(const WideWindow& window, std::ostream* out) {
  *out << window.name;
}

const WideWindow WIDE_WINDOWS[] = {
    {"ThousandColumnsAreEdited", 1000, QUESTION},
    {"ThousandAndOneAreReadAsPlainLines", 1001, "Value 4 is not a number.\r\n"},
};

class EditorWidth : public ::testing::TestWithParam<WideWindow> {};

TEST_P(EditorWidth, BoundsTheWindowThatIsEdited) {
  TerminalSession::Setup setup;
  setup.columns = GetParam().columns;
  TerminalSession session(setup);
  const std::string before = session.settings_at_start();
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("1,-6,11,6\x1b[D-\r");
  EXPECT_TRUE(session.wait_for(GetParam().after_the_line));
  session.type("\x03");
  EXPECT_EQ(session.finish(), 128 + SIGINT);
  EXPECT_EQ(session.settings(), before);
}

INSTANTIATE_TEST_SUITE_P(Windows, EditorWidth, ::testing::ValuesIn(WIDE_WINDOWS),
                         [](const auto& info) { return std::string(info.param.name); });

// The history keeps a line typed twice in a row once: after B, A and A, Up twice calls back B.
TEST(Editor, HistoryKeepsALineTypedTwiceInARowOnce) {
  TerminalSession session;
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("1,-6,11\r");
  ASSERT_TRUE(session.wait_for("(found 3).\r\n" + PROMPT));
  for (int times = 0; times < 2; ++times) {
    session.type("2\r");
    ASSERT_TRUE(session.wait_for("(found 1).\r\n" + PROMPT));
  }
  session.type("\x1b[A\x1b[A");
  ASSERT_TRUE(session.wait_for_last_line(PROMPT + "1,-6,11"));
  session.type(",-6\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  std::vector<std::string> solved = {PROMPT + "1,-6,11,-6", ""};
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
    {"Vt220F2", after_left("\x1b[12~"), UNCHANGED},
    {"Vt220F3", after_left("\x1b[13~"), UNCHANGED},
    {"Vt220F4", after_left("\x1b[14~"), UNCHANGED},
    {"F7", after_left("\x1b[18~"), UNCHANGED},
    {"F9", after_left("\x1b[20~"), UNCHANGED},
    {"Vt220F13", after_left("\x1b[25~"), UNCHANGED},
    {"Vt220F14", after_left("\x1b[26~"), UNCHANGED},
    {"Vt220F15", after_left("\x1b[28~"), UNCHANGED},
    {"Vt220F16", after_left("\x1b[29~"), UNCHANGED},
    {"Vt220F17", after_left("\x1b[31~"), UNCHANGED},
    {"Vt220F18", after_left("\x1b[32~"), UNCHANGED},
    {"Vt220F19", after_left("\x1b[33~"), UNCHANGED},
    {"Vt220F20", after_left("\x1b[34~"), UNCHANGED},
    {"LinuxConsoleF1", after_left("\x1b[[A"), UNCHANGED},
    {"LinuxConsoleF5", after_left("\x1b[[E"), UNCHANGED},
    {"CtrlUpWithNoEarlierLine", after_left("\x1b[1;5A"), UNCHANGED},
    {"CtrlLeftGoesBackAWord", after_left("\x1b[1;5D"), "1,-6,-11,6"},
    {"AltLeftGoesBackAWord", after_left("\x1b[1;3D"), "1,-6,-11,6"},
    {"CtrlHome", after_left("\x1b[1;5H"), "-1,-6,11,6"},
    {"Vt220Home", after_left("\x1b[1~"), "-1,-6,11,6"},
    {"RxvtHome", after_left("\x1b[7~"), "-1,-6,11,6"},
    // The modifiers' range, 2 to 8: Shift alone moves by characters, the others by words.
    {"ShiftLeftGoesBack", "1,-6,11,-66\x1b[1;2D\x7f", UNCHANGED},
    {"ShiftLeftThenMinus", "1,-6,11,6\x1b[1;2D-", UNCHANGED},
    {"RxvtAltLeftGoesBackAWord", after_left("\x1b\x1b[D"), "1,-6,-11,6"},
    {"RxvtAltRightGoesOnAWord", "1,-6,-6\x1b[1;5D\x1b[1;5D\x1b\x1b[C,11", UNCHANGED},
    {"CtrlUErasesBeforeTheCursorOnly", "1,-6,11,-6\x1b[H9,9,\x15", UNCHANGED},
    {"CtrlAltShiftLeftGoesBackAWord", after_left("\x1b[1;8D"), "1,-6,-11,6"},
    // End, after Home: the 6 goes at the end again.
    {"Vt220End", "1,-6,11,-\x1b[H\x1b[4~6", UNCHANGED},
    {"RxvtEnd", "1,-6,11,-\x1b[H\x1b[8~6", UNCHANGED},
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
