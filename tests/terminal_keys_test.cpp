// Keys at a (pseudo-)terminal as people type and paste them: the answer word and its Enter, what
// is left to the shell, line ends of either kind, characters outside ASCII, and terminals or
// limits that are unusual.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/piped_program.hpp"
#include "tests/terminal_session.hpp"
#include "tests/terminal_steps.hpp"

namespace cubic {
namespace {

using testing::lines_of;
using testing::PROMPT;
using testing::QUESTION;
using testing::QUESTION_SHOWN;
using testing::SOLVED_123;
using testing::SOLVED_208;
using testing::TerminalSession;

// Starts a session and solves one equation, leaving the program at the question in key mode.
void reach_the_question(TerminalSession& session) {
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("1,-6,11,-6\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  ASSERT_TRUE(session.wait_for_key_mode());
}

// ---- The answer word ----------------------------------------------------------------------------

struct Answer {
  const char* keys;  // typed in one burst at the question
  friend std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << ::testing::PrintToString(std::string(answer.keys));
  }
};

// The whole word and the Enter behind it answer, in any case and with either line end: the next
// prompt starts empty and takes the next line as the only one.
class AnswerWord : public ::testing::TestWithParam<Answer> {};

TEST_P(AnswerWord, LeavesNothingForTheNextPrompt) {
  TerminalSession session;
  const std::string before = session.settings_at_start();
  reach_the_question(session);
  session.type(GetParam().keys);
  ASSERT_TRUE(session.wait_for(PROMPT));
  ASSERT_TRUE(session.wait_until_waiting_for_input());  // the answer's keys all taken
  session.type("1,0,0,-8\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  EXPECT_EQ(session.last_screen_lines(7), SOLVED_208);
  EXPECT_EQ(session.screen().find("Please type"), std::string::npos);
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.settings(), before);
}

constexpr Answer ANSWER_WORDS[] = {{"yes\r"}, {"YES\r"},   {"yEs\n"}, {"y\r\n"},
                                   {"ye\r"},  {"yes\r\n"}, {"Y\r"}};
INSTANTIATE_TEST_SUITE_P(Words, AnswerWord, ::testing::ValuesIn(ANSWER_WORDS));

// What follows the final n is the shell's, but for the o of "no" and the Enter behind it: typed
// in one burst with the n, they go with the answer too; any other key ends it, and it and all
// behind it stay for the shell, in the order typed.
struct FinalKeys {
  const char* keys;
  const char* for_the_shell;
  friend std::ostream& operator<<(std::ostream& out, const FinalKeys& final_keys) {
    return out << ::testing::PrintToString(std::string(final_keys.keys));
  }
};

class FinalAnswer : public ::testing::TestWithParam<FinalKeys> {};

TEST_P(FinalAnswer, LeavesWhatFollowsToTheShell) {
  TerminalSession session;
  const std::string before = session.settings_at_start();
  reach_the_question(session);
  session.type(GetParam().keys);
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.take_unread_keys(), GetParam().for_the_shell);
  EXPECT_EQ(session.settings(), before);
  EXPECT_TRUE(session.screen().ends_with(QUESTION + "no\r\n"));
}

constexpr FinalKeys FINAL_ANSWERS[] = {
    {"nabc\r", "abc\r"}, {"no\r", ""},         {"n\r\n", "\r\n"},
    {"N\r", "\r"},       {"NO\r\n", ""},       {"nO\n", ""},
    {"nox\r", "x\r"},    {"no ls\r", " ls\r"}, {"no\r\rls", "\rls"},
};
INSTANTIATE_TEST_SUITE_P(Words, FinalAnswer, ::testing::ValuesIn(FINAL_ANSWERS));

// ---- The answer at a person's speed
// ---------------------------------------------------------------

// Types `keys` one at a time, `pause` milliseconds apart, and gives the longest time that passed
// between two of them, which a busy machine may make longer than the pause.
int type_slowly(TerminalSession& session, const std::string& keys, int pause) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  long longest = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) {
      usleep(static_cast<useconds_t>(pause) * 1000);
      const Clock::time_point now = Clock::now();
      longest = std::max<long>(
          longest, std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
      last = now;
    }
    session.type(keys.substr(i, 1));
  }
  return static_cast<int>(longest);
}

class AnswerAtSpeed : public ::testing::TestWithParam<int> {};

// y, e, s and Enter typed a key at a time: the rest of "yes" reaches the empty prompt after the
// y, goes with the answer, and leaves the screen as if only the y had been typed.
TEST_P(AnswerAtSpeed, YesLeavesTheNextPromptEmpty) {
  for (const std::string word : {"yes\r", "YeS\r", "y\r"}) {
    TerminalSession session;
    reach_the_question(session);
    type_slowly(session, word, GetParam());
    ASSERT_TRUE(session.wait_for(PROMPT));
    ASSERT_TRUE(session.wait_until_waiting_for_input());
    session.type("1,0,0,-8\r");
    ASSERT_TRUE(session.wait_for(QUESTION)) << word;
    EXPECT_EQ(session.last_screen_lines(7), SOLVED_208) << word;
    EXPECT_EQ(session.screen().find("Please type"), std::string::npos) << word;
    session.type("\x03");
    EXPECT_EQ(session.finish(), 128 + SIGINT);
  }
}

// n, o and Enter typed a key at a time: the o and the Enter, each within 0.4 s of the key before,
// go with the answer and leave nothing for the shell. On a machine too busy to type in time the
// run is tried again.
TEST_P(AnswerAtSpeed, NoTakesItsOAndEnter) {
  for (int tries = 0;; ++tries) {
    ASSERT_LT(tries, 3) << "the keys never came within 0.4 s of each other";
    TerminalSession session;
    const std::string before = session.settings_at_start();
    reach_the_question(session);
    const int longest = type_slowly(session, "no\r", GetParam());
    EXPECT_EQ(session.finish(), 0);
    EXPECT_TRUE(session.screen().ends_with(QUESTION + "no\r\n"));
    EXPECT_EQ(session.settings(), before);
    const std::string left = session.take_unread_keys();
    if (longest < 400) {
      EXPECT_EQ(left, "");
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pauses, AnswerAtSpeed, ::testing::Values(10, 150, 300));

// After n, a key other than o, or an o that comes late, ends the wait at once: it and what
// follows stay for the shell, in the order typed (what comes once the program has ended, as the
// terminal's line mode then takes it: Enter as a line feed).
TEST(AnswerAtSpeed, NoLeavesOtherKeysAndLateOnesToTheShell) {
  struct Case {
    const char* keys;
    int pause;
    const char* for_the_shell;
  };
  for (const Case& typed : {Case{"nls\r", 150, "ls\n"}, Case{"no", 700, "o"}, Case{"nox", 150, "x"},
                            Case{"no\rx", 150, "x"}}) {
    TerminalSession session;
    reach_the_question(session);
    type_slowly(session, typed.keys, typed.pause);
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.take_unread_keys(), typed.for_the_shell) << typed.keys;
  }
}

// A block with CR LF line ends, pasted at the first prompt, gives the passes that the same text
// gives piped in: a CR LF pair is one line end, at the prompt and after an answer.
TEST(PastedBlock, WithCrLfLineEndsGivesThePipedPasses) {
  const std::string pasted = "1,2\r\n1,-6,11,-6\r\ny\r\n0,1,2,3\r\nyes\r\n1,0,0,-8\r\nn\r\n";
  const testing::Finished piped = testing::run_piped(pasted);
  ASSERT_EQ(piped.status, 0);

  TerminalSession session;
  const std::string before = session.settings_at_start();
  ASSERT_TRUE(session.wait_for(PROMPT));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type(pasted);
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.screen_lines(), lines_of(piped.output));
  EXPECT_EQ(session.unread_keys(), 2);  // the line end after the final n
  EXPECT_EQ(session.settings(), before);
}

// ---- Keys the editor does not bind
// ---------------------------------------------------------------

// Keys that mean nothing here (rxvt's Alt with PageUp and with F1, ESC ESC and the key's own
// sequence) leave the line as it was, and Esc pressed before a part of a number does not take it:
// each line is shown and solved as 1,-6,11,-6.
class UnboundKeys : public ::testing::TestWithParam<Answer> {};

TEST_P(UnboundKeys, LeaveTheLineAsItWas) {
  TerminalSession session;
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type(GetParam().keys);
  session.type("\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  EXPECT_EQ(session.last_screen_lines(6), SOLVED_123);
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
}

constexpr Answer UNBOUND_KEYS[] = {
    {"1,\x1b-6,11,-6"},
    {"\x1b"
     "1,-6,11,-6"},
    {"1,-6,\x1b\x1b[5~11,-6"},
    {"1,-6,11,-6\x1b\x1bOP"},
    {"1,-6\x1b,11,-\x1b"
     "6"},
    {"1,-6,11,-6\x1b\x1b[6;5~\x1b\x1b[H"},
    {"1,-6,11,-6\x1b[1;9D"},   // a modifier just past those bound (Meta, as some terminals send)
    {"1,-6,11\x1b[15;9~,-6"},  // the same on a key of the tilde table
};
INSTANTIATE_TEST_SUITE_P(Keys, UnboundKeys, ::testing::ValuesIn(UNBOUND_KEYS));

// ---- Every byte typed is a listed key or stays in the line ------------------------------------

// Keys typed at the prompt (in C.UTF-8), Enter, and the last lines of the screen then: each line is
// solved as the screen shows it, or refused. A control character that no key of the manual's list
// sends is shown as ^X, a byte that is no character and the bytes of a character of no width as
// \U+DCxx, and neither Esc before a key nor a key that libedit binds by itself (Ctrl-R, Ctrl-V,
// Alt-X, Ctrl-D within a line) takes a character away or changes the editor.
struct TypedLine {
  const char* name;
  std::string keys;
  std::vector<std::string> last_lines;
};

void PrintTo(const TypedLine& line, std::ostream* out) {
  *out << line.name;
}

const std::string PROMPT_SHOWN = PROMPT.substr(0, PROMPT.size() - 1);

std::vector<std::string> refused(const std::string& shown, const std::string& refusal) {
  return {PROMPT + shown, refusal, PROMPT_SHOWN};
}

const TypedLine TYPED_LINES[] = {
    {"EscEscBeforeASign", "1,-6,11,\x1b\x1b-6", SOLVED_123},
    {"EscEscBeforeAPoint",
     "1,-6,11,-6\x1b\x1b.5",
     {PROMPT + "1,-6,11,-6.5", "", "1 real and 2 complex roots:", "x1  = 3.19149",
      "x2,3= 1.40426 +/- i * 0.2544261", "", QUESTION_SHOWN}},
    {"ThreeEscsBeforeADigit",
     "1,-6,11,-\x1b\x1b\x1b"
     "6",
     SOLVED_123},
    {"C1Control", "1,-6,1\u00851,-6", refused("1,-6,1^\u00c51,-6", "Value 3 is not a number.")},
    {"AltXTypesTheX",
     "\x1bxbind 0 ed-kill-line\r1,0,0,-80",
     {PROMPT + "xbind 0 ed-kill-line", "Please type 4 numbers separated by commas (found 1).",
      PROMPT + "1,0,0,-80", "", "1 real and 2 complex roots:", "x1  = 4.30887",
      "x2,3=-2.15443 +/- i * 3.73159", "", QUESTION_SHOWN}},
    {"CtrlRIsShown", "1,-6,11,-6\x12", refused("1,-6,11,-6^R", "Value 4 is not a number.")},
    {"CtrlVIsShownAndTheKeyBehindItActs",
     "1,-6,11,-6\x16\x01",  // Ctrl-A behind it goes to the start
     refused("1,-6,11,-6^V", "Value 4 is not a number.")},
    {"AnInvalidByte",
     "1,-6,\xff"
     "11,-6",
     refused("1,-6,\\U+DCFF11,-6", "Value 3 is not a number.")},
    // The byte behind a character cut short is a key of its own: a digit, or Backspace.
    {"AByteCutShortAndTheDigitBehind",
     "1,-6,\xc3"
     "11,-6",
     refused("1,-6,\\U+DCC311,-6", "Value 3 is not a number.")},
    {"AByteCutShortAndBackspace",
     "1,-6,\xc3\x7f"
     "11,-6",
     SOLVED_123},
    {"ANul",
     std::string("1,-6,\0"
                 "11,-6",
                 11),
     refused("1,-6,\\U+DC0011,-6", "Value 3 is not a number.")},
    {"ACombiningMark", "1\u0301,-6,11,-6",
     refused("1\\U+DCCC\\U+DC81,-6,11,-6", "Value 1 is not a number.")},
    {"ADirectionMark", "1,-6,11,\u202e-6",
     refused("1,-6,11,\\U+DCE2\\U+DC80\\U+DCAE-6", "Value 4 is not a number.")},
    // A tab runs to column 48 and is taken as the space it shows.
    {"ATab",
     "1,\t-6,11,-6",
     {PROMPT + "1,       -6,11,-6", "",
      "three separate real roots:", "x1= 1         x2= 3         x3= 2", "", QUESTION_SHOWN}},
    {"CtrlDWithinALineDoesNothing", "1,-6,11,-6\x01\x04", SOLVED_123},
    {"AltWithAControlKeyDoesWhatTheKeyDoes",
     "-6,11,-6\x1b\x01"
     "1,",
     SOLVED_123},
};

class EveryByteTyped : public ::testing::TestWithParam<TypedLine> {};

TEST_P(EveryByteTyped, IsAListedKeyOrStaysInTheLine) {
  TerminalSession::Setup setup;
  setup.in_program = [] { setenv("LC_ALL", "C.UTF-8", 1); };
  TerminalSession session(setup);
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type(GetParam().keys + "\r");
  const std::vector<std::string>& expected = GetParam().last_lines;
  ASSERT_GE(session.wait_for_one_of({QUESTION, ".\r\n" + PROMPT}), 0);
  ASSERT_TRUE(session.wait_for_last_line(expected.back()));
  EXPECT_EQ(session.last_screen_lines(expected.size()), expected);
  session.type("\x03");
  EXPECT_EQ(session.finish(), 128 + SIGINT);
}

INSTANTIATE_TEST_SUITE_P(Keys, EveryByteTyped, ::testing::ValuesIn(TYPED_LINES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Characters outside ASCII
// --------------------------------------------------------------------

struct ForeignLine {
  const char* typed;    // the coefficient line, in UTF-8
  const char* refusal;  // what the program answers, piped or typed, in either locale
  const char* echo_c;   // its echo piped in the C locale
};
const ForeignLine FOREIGN_LINES[] = {
    {"1,\u22126,11,\u22126", "Value 2 is not a number.",  // minus signs as documents write them
     "1,M-bM-^HM-^R6,11,M-bM-^HM-^R6"},
    {"1,\u20136,11,-6", "Value 2 is not a number.", "1,M-bM-^@M-^S6,11,-6"},  // an en dash
    {"1,-6\u04353,11,-6", "Value 2 is not a number.", "1,-6M-PM-53,11,-6"},   // a Cyrillic e
    {"\uff11,\uff12,\uff13,\uff14", "Value 1 is not a number.",               // full-width digits
     "M-oM-<M-^Q,M-oM-<M-^R,M-oM-<M-^S,M-oM-<M-^T"},
    {"\u00e9,1,2,3", "Value 1 is not a number.", "M-CM-),1,2,3"},
};

testing::PipedRun in_locale(const char* locale) {
  testing::PipedRun run;
  run.wrapper = {"/usr/bin/env", std::string("LC_ALL=") + locale};
  return run;
}

// Piped in a UTF-8 locale, a line's characters are echoed as themselves; in the C locale, and
// for control characters and bytes that are no character, as before.
TEST(ForeignCharacters, PipedAreEchoedAsTheLocaleShowsThem) {
  for (const ForeignLine& line : FOREIGN_LINES) {
    const std::string input = std::string(line.typed) + "\n1,-6,11,-6\nn\n";
    for (const bool utf8 : {true, false}) {
      const testing::Finished run = testing::run_piped(input, in_locale(utf8 ? "C.UTF-8" : "C"));
      const std::string echo = utf8 ? line.typed : line.echo_c;
      EXPECT_NE(run.output.find(PROMPT + echo + "\n" + line.refusal + "\n"), std::string::npos)
          << line.typed << (utf8 ? " in C.UTF-8" : " in C") << ":\n"
          << run.output.substr(run.output.find(PROMPT));
    }
  }
  // A C1 control character (U+0085), a byte that starts no character and one cut short.
  const testing::Finished run =
      testing::run_piped("\xc2\x85,\xff,\xc3,1\n1,-6,11,-6\nn\n", in_locale("C.UTF-8"));
  EXPECT_NE(run.output.find(PROMPT + "M-BM-^E,M-^?,M-C,1\nValue 1 is not a number.\n"),
            std::string::npos);
}

// At the editing prompt, in either locale, every byte typed stays in the line: pasted, the lines
// are refused as they are piped, never solved without their foreign characters. In a UTF-8 locale
// they are shown as typed.
TEST(ForeignCharacters, TypedAreKeptAndRefused) {
  for (const bool utf8 : {true, false}) {
    TerminalSession::Setup setup;
    setup.in_program = [utf8] { setenv("LC_ALL", utf8 ? "C.UTF-8" : "C", 1); };
    TerminalSession session(setup);
    const std::string before = session.settings_at_start();
    ASSERT_TRUE(session.wait_for(PROMPT));
    for (const ForeignLine& line : FOREIGN_LINES) {
      session.type(std::string(line.typed) + "\r");
      ASSERT_TRUE(session.wait_for(std::string(line.refusal) + "\r\n" + PROMPT))
          << line.typed << (utf8 ? " in C.UTF-8" : " in C");
      if (utf8) {
        EXPECT_NE(session.screen().find(PROMPT + line.typed + "\r\n" + line.refusal),
                  std::string::npos)
            << line.typed;
      }
    }
    // A character erased with Backspace goes whole in UTF-8, and the line is solved.
    if (utf8) {
      session.type(
          "\u00e9\x7f"
          "1,-6,11,-6\r");
      ASSERT_TRUE(session.wait_for(QUESTION));
      EXPECT_EQ(session.last_screen_lines(3)[0], "x1= 1         x2= 3         x3= 2");
    }
    session.type(utf8 ? "n" : "\x04");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.settings(), before);
  }
}

// ---- Screens the editor cannot draw on ----------------------------------------------------------

// Whether the terminal assembles lines itself (ICANON), from its settings as `stty -g` gives them:
// the input, output, control and local flags in hexadecimal, then the control characters.
bool in_line_mode(const std::string& settings) {
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    at = settings.find(':', at) + 1;
  }
  return (std::stoul(settings.substr(at), nullptr, 16) & ICANON) != 0;
}

struct Screen {
  const char* terminal_type;
  unsigned short columns;
  unsigned short rows;
  bool edited;  // whether the editor takes the line; otherwise the terminal's own line mode does
  friend std::ostream& operator<<(std::ostream& out, const Screen& screen) {
    return out << screen.terminal_type << ' ' << screen.columns << 'x' << screen.rows;
  }
};

// A terminal that cannot move its cursor up, a single column, and a window too small for the
// longest line the program takes: the editor would draw what such a screen cannot show, so the
// terminal's own line mode reads the line, the line is solved, and a change of the window's size
// draws nothing.
class SmallOrPlainScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(SmallOrPlainScreen, GetsOnlyWhatItCanShow) {
  TerminalSession::Setup setup;
  setup.terminal_type = GetParam().terminal_type;
  setup.columns = GetParam().columns;
  setup.rows = GetParam().rows;
  TerminalSession session(setup);
  const std::string before = session.settings_at_start();
  ASSERT_TRUE(session.wait_for(PROMPT));
  // The terminal's own line mode shows only the keys that come once it is in that mode.
  for (int tries = 0; tries < 500 && in_line_mode(session.settings()) == GetParam().edited;
       ++tries) {
    usleep(10000);
  }
  EXPECT_EQ(in_line_mode(session.settings()), !GetParam().edited);
  session.type("1,-6,");
  ASSERT_TRUE(session.wait_for("1,-6,"));
  const std::size_t typed = session.screen().size();
  if (!GetParam().edited) {
    session.resize(GetParam().columns + 1, GetParam().rows);
  }
  session.type("11,-6\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  if (GetParam().edited) {
    EXPECT_NE(session.screen().find("x1= 1         x2= 3         x3= 2\r\n"), std::string::npos);
  } else {
    // Nothing drawn for the change of size: the rest of the line as the terminal echoes it, then
    // the report.
    EXPECT_EQ(
        session.screen().substr(typed),
        "11,-6\r\n\r\nthree separate real roots:\r\nx1= 1         x2= 3         x3= 2\r\n\r\n" +
            QUESTION);
  }
  // A line typed ahead behind the answer, its Enter sent before the terminal's line mode has it.
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("y1,0,0,-8\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  EXPECT_NE(session.screen().find("x1  = 2\r\n"), std::string::npos);
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.settings(), before);
}

constexpr Screen SCREENS[] = {
    {"dumb", 80, 24, false}, {"vt100", 1, 24, false},  {"vt100", 80, 13, false},
    {"vt100", 80, 14, true}, {"xterm", 120, 40, true},
};
INSTANTIATE_TEST_SUITE_P(Screens, SmallOrPlainScreen, ::testing::ValuesIn(SCREENS));

// A line longer than the program takes, pasted into a window of 30 rows that could not show it
// whole: the editor takes no more than the longest line and one character (the window holds that
// much), Home and Enter leave the rows above as they were, and the line is refused as piped.
TEST(TallLine, StaysWithinTheWindow) {
  const std::string pasted(3000, '1');
  const testing::Finished piped = testing::run_piped(pasted + "\n1,-6,11,-6\nn\n");
  ASSERT_NE(piped.output.find("...\nThe line is longer than 1000 characters.\n"),
            std::string::npos);

  TerminalSession::Setup setup;
  setup.rows = 30;
  TerminalSession session(setup);
  ASSERT_TRUE(session.wait_for(PROMPT));
  // The prompt's row, 12 more full rows (1001 characters in all), then the refusal; the banner's
  // rows above are untouched.
  std::vector<std::string> rows = {PROMPT + std::string(80 - PROMPT.size(), '1')};
  rows.insert(rows.end(), 12, std::string(80, '1'));
  session.type(pasted);
  session.type("\x01");  // Ctrl-A: Home
  ASSERT_TRUE(session.wait_for_last_lines(rows));
  ASSERT_TRUE(session.wait_until_waiting_for_input());
  session.type("\r");
  ASSERT_TRUE(session.wait_for("The line is longer than 1000 characters.\r\n" + PROMPT));
  rows.insert(rows.end(), {"", "The line is longer than 1000 characters."});
  const std::vector<std::string> lines = session.screen_lines();
  const auto prompt_row = std::find(lines.begin(), lines.end(), rows.front());
  ASSERT_NE(prompt_row, lines.end());
  EXPECT_EQ(
      std::vector<std::string>(prompt_row, prompt_row + static_cast<std::ptrdiff_t>(rows.size())),
      rows);
  EXPECT_EQ(*(prompt_row - 2), "     a*x^3 + b*x^2 + c*x + d = 0");
  session.type("1,-6,11,-6\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
}

// A full line, of 1001 characters, takes no further character (a bell says so) but still takes
// the keys that edit it: Home and Delete take its first character, and the 1000 left are solved.
TEST(TallLine, AFullLineIsStillEdited) {
  const std::string full = "x" + std::string(990, ' ') + "1,-6,11,-6";
  TerminalSession::Setup setup;
  setup.rows = 30;
  TerminalSession session(setup);
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type(full + "2");
  ASSERT_TRUE(session.wait_for("\a"));
  session.type("\x1b[H\x1b[3~\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  EXPECT_EQ(session.last_screen_lines(4)[0], "three separate real roots:");
  EXPECT_EQ(session.last_screen_lines(4)[1], "x1= 1         x2= 3         x3= 2");
  session.type("\x03");
  EXPECT_EQ(session.finish(), 128 + SIGINT);
}

// ---- Odd conditions ----------------------------------------------------------------------------

// A shell command that runs the program ($0) after `setup`.
testing::PipedRun in_shell(const std::string& setup) {
  testing::PipedRun run;
  run.wrapper = {"/bin/sh", "-c", setup + " && exec \"$0\" \"$@\""};
  return run;
}

// An input that cannot be read is an error, not the end of the input.
TEST(OddConditions, AnInputThatCannotBeReadIsReported) {
  struct Case {
    const char* redirection;
    const char* message;
  };
  for (const Case& input : {Case{"exec </tmp", "cubic: standard input: Is a directory\n"},
                            Case{"exec <&-", "cubic: standard input: Bad file descriptor\n"}}) {
    const testing::Finished run = testing::run_piped("", in_shell(input.redirection));
    EXPECT_EQ(run.status, 1) << input.redirection;
    EXPECT_EQ(run.errors, input.message) << input.redirection;
  }
}

#ifndef CUBIC_SANITIZED  // the sanitizers' own memory and stack are far beyond these limits

// The largest address-space limits tried: the program built with the shared libraries (the Debian
// package's) needs some 6.4 MiB to load, the one that links them in about 4.
#ifdef CUBIC_SHARED_LIBRARIES
constexpr int PIPED_LIMIT_KIB = 7500;
constexpr int TERMINAL_LIMIT_KIB = 7500;
#else
constexpr int PIPED_LIMIT_KIB = 6000;
constexpr int TERMINAL_LIMIT_KIB = 5000;
#endif

// Under an address-space limit from where the program cannot even be loaded up to where it runs,
// each run either solves, or ends with one line and the status 1; the C++ runtime's abort on an
// uncaught exception (134) never shows.
TEST(OddConditions, OutOfMemoryIsOneLineAndTheStatus1) {
  int short_of_memory = 0;
  for (int kib = 3000; kib <= PIPED_LIMIT_KIB; kib += 50) {
    const testing::Finished run =
        testing::run_piped("1,-6,11,-6\nn\n", in_shell("ulimit -v " + std::to_string(kib)));
    if (run.status == 127) {
      continue;  // the loader found no room for the libraries
    }
    if (run.status == 1) {
      EXPECT_EQ(run.errors, "cubic: out of memory\n") << kib << " KiB";
      ++short_of_memory;
    } else {
      EXPECT_EQ(run.status, 0) << kib << " KiB: " << run.errors;
      EXPECT_NE(run.output.find("x1= 1         x2= 3         x3= 2"), std::string::npos);
    }
  }
  EXPECT_GT(short_of_memory, 0);
}

// The same at a terminal: the line, the message, and the terminal as it was found. Beyond the
// limit at which the program runs at all, the editor's start takes the most: libedit ends by a
// fault when one of its allocations fails, while it starts and while its keys are bound, so limits
// up to twice the need are tried too, more coarsely.
TEST(OddConditions, OutOfMemoryAtATerminalRestoresIt) {
  int short_of_memory = 0;
  for (rlim_t kib = 3800; kib <= 12000; kib += kib < TERMINAL_LIMIT_KIB ? 100 : 200) {
    TerminalSession::Setup setup;
    setup.in_program = [kib] {
      const rlimit limit{kib * 1024, kib * 1024};
      setrlimit(RLIMIT_AS, &limit);
    };
    TerminalSession session(setup);
    const std::string before = session.settings_at_start();
    // Typed ahead, since a program short of memory never asks; the Enter behind the n ends the
    // wait for the rest of "no" at once, and stays for the shell.
    session.type("1,-6,11,-6\rn\r");
    const int status = session.finish();
    EXPECT_EQ(session.settings(), before) << kib << " KiB";
    if (status == 127) {
      continue;
    }
    if (status == 1) {
      EXPECT_NE(session.screen().find("cubic: out of memory\r\n"), std::string::npos);
      ++short_of_memory;
    } else {
      EXPECT_EQ(status, 0) << kib << " KiB";
      EXPECT_NE(session.screen().find("x1= 1         x2= 3         x3= 2"), std::string::npos);
    }
  }
  EXPECT_GT(short_of_memory, 0);
}

// With a stack of 104 KiB, far less than reading the terminal's description takes, the line is
// still edited (the Left keys move within it) and the terminal is left as it was found.
TEST(OddConditions, ASmallStackStillEditsTheLine) {
  TerminalSession::Setup setup;
  setup.in_program = [] {
    const rlimit limit{104 * 1024, 104 * 1024};
    setrlimit(RLIMIT_STACK, &limit);
  };
  TerminalSession session(setup);
  const std::string before = session.settings_at_start();
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("1,-6,11-6\x1b[D\x1b[D,\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  EXPECT_EQ(session.last_screen_lines(6), SOLVED_123);
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.settings(), before);
}

#endif

}  // namespace
}  // namespace cubic
