// Keys at a (pseudo-)terminal as people type and paste them: the answer word and its Enter, what
// is left to the shell, line ends of either kind, characters outside ASCII, and terminals or
// limits that are unusual.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
  session.settle(200);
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
  if (!GetParam().edited) {
    session.resize(GetParam().columns + 1, GetParam().rows);
    EXPECT_EQ(session.settle(200), "");
  }
  session.type("11,-6\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  EXPECT_NE(session.screen().find("x1= 1         x2= 3         x3= 2\r\n"), std::string::npos);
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
  session.type(pasted);
  session.type("\x01");  // Ctrl-A: Home
  session.settle(300);
  session.type("\r");
  ASSERT_TRUE(session.wait_for("The line is longer than 1000 characters.\r\n" + PROMPT));
  // The prompt's row, 12 more full rows (1001 characters in all), then the refusal; the banner's
  // rows above are untouched.
  std::vector<std::string> rows = {PROMPT + std::string(80 - PROMPT.size(), '1')};
  rows.insert(rows.end(), 12, std::string(80, '1'));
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
    session.type("1,-6,11,-6\rn");  // typed ahead: a program short of memory never asks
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
