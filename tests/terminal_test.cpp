// The program at a real (pseudo-)terminal: keys without Enter and without echo, and the
// terminal's settings as they were found, however the program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "tests/terminal_session.hpp"
#include "tests/terminal_steps.hpp"

namespace cubic {
namespace {

using testing::ends_as_found;
using testing::PROMPT;
using testing::QUESTION;
using testing::QUESTION_SHOWN;
using testing::solved_to_the_question;
using testing::TerminalSession;

// What the job-control shell of the session writes when the program stops and goes on.
const std::string STOPPED = "[1]+  Stopped  cubic";
const std::string CONTINUED = "cubic";

TEST(Terminal, KeysAtTheQuestionNeedNoEnterAndAreNotShown) {
  TerminalSession session;
  ASSERT_FALSE(session.settings_at_start().empty());
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("1,-6,11,-6\r");  // Enter sends a carriage return; the terminal makes it a line end
  ASSERT_TRUE(session.wait_for("x1= 1         x2= 3         x3= 2\r\n\r\n" + QUESTION));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("x7 ");
  ASSERT_TRUE(session.wait_until_waiting_for_input());  // the keys taken, and ignored
  EXPECT_EQ(session.arrived(), "");                     // ignored keys show nothing
  session.type("y");
  ASSERT_TRUE(session.wait_for("yes\r\n"));
  EXPECT_TRUE(session.screen().find(QUESTION + "yes\r\n") != std::string::npos);
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("0,1,2,3\r");
  ASSERT_TRUE(session.wait_for("a=0 : use program KWADRA\r\n\r\n" + QUESTION));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("n");
  EXPECT_TRUE(ends_as_found(session, 0));
  EXPECT_TRUE(session.screen().ends_with(QUESTION + "no\r\n"));
}

// A key that sends a sequence, pressed at the question: the whole sequence is taken and answers
// nothing, and the n typed right behind it, in the same burst, ends the program.
struct SequenceKey {
  const char* name;
  const char* keys;
};

void PrintTo(const SequenceKey& key, std::ostream* out) {
  *out << key.name;
}

const SequenceKey SEQUENCE_KEYS[] = {
    {"Up", "\x1b[A"},               // CSI and a final byte
    {"CtrlUp", "\x1b[1;5A"},        // CSI with parameters: a modifier
    {"Ss3Up", "\x1bOA"},            // SS3
    {"Delete", "\x1b[3~"},          // CSI, a number and a tilde
    {"LinuxConsoleF1", "\x1b[[A"},  // CSI, a second [ and a letter
    {"F1", "\x1bOP"},
};

class QuestionSequence : public ::testing::TestWithParam<SequenceKey> {};

TEST_P(QuestionSequence, AnswersNothingAndTheNBehindItEnds) {
  TerminalSession session;
  ASSERT_TRUE(solved_to_the_question(session, "1,0,0,-8"));
  session.type(std::string(GetParam().keys) + "n");
  EXPECT_TRUE(ends_as_found(session, 0));
  EXPECT_TRUE(session.screen().ends_with(QUESTION + "no\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Keys, QuestionSequence, ::testing::ValuesIn(SEQUENCE_KEYS),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys that answer nothing and that the n typed after them does not join: Esc on its own, and
// Alt with n or y (ESC and the letter, in one burst), which is no n or y typed. Each is taken
// whole, nothing shows, and the n typed later ends the program.
const SequenceKey SILENT_KEYS[] = {
    {"Esc", "\x1b"},
    {"AltN", "\x1bn"},
    {"AltShiftY", "\x1bY"},
    {"AltY", "\x1by"},
    {"EscAndAltN", "\x1b\x1bn"},
    {"AltUp", "\x1b\x1b[A"},
    {"CutSequence", "\x1b[1;"},
};

class QuestionKey : public ::testing::TestWithParam<SequenceKey> {};

TEST_P(QuestionKey, AnswersNothing) {
  TerminalSession session;
  ASSERT_TRUE(solved_to_the_question(session, "1,0,0,-8"));
  ASSERT_TRUE(session.wait_until_waiting_for_input());
  const long reads = session.read_calls();
  session.type(GetParam().keys);
  ASSERT_TRUE(session.wait_for_reads_after(reads));
  EXPECT_EQ(session.settle(100), "");
  session.type("n");
  EXPECT_TRUE(ends_as_found(session, 0));
  EXPECT_TRUE(session.screen().ends_with(QUESTION + "no\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Keys, QuestionKey, ::testing::ValuesIn(SILENT_KEYS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Line editing -------------------------------------------------------------------------------

const char* const UP = "\x1b[A";
const char* const DOWN = "\x1b[B";
const char* const RIGHT = "\x1b[C";
const char* const LEFT = "\x1b[D";
const char* const HOME = "\x1b[H";
const char* const END = "\x1b[F";
const char* const DELETE = "\x1b[3~";
const char* const BACKSPACE = "\x7f";
const char* const CTRL_U = "\x15";

// A person solves an equation, then calls it back with the up arrow, changes two digits and
// solves the new one; the screen shows only the prompt and the line as finally typed.
TEST(Terminal, EditsTheLineAndRecallsEarlierLinesOfTheRun) {
  const std::vector<std::string> edited = {
      PROMPT + "1,-6,12,-8", "", "three identical real roots:", "x1=x2=x3= 2", "", QUESTION_SHOWN,
  };
  TerminalSession session;
  ASSERT_TRUE(solved_to_the_question(session, "1,-6,11,-6"));
  session.type("y");
  ASSERT_TRUE(session.wait_for(PROMPT));

  // Something typed and erased with Ctrl-U, then the last line called back: "1,-6,11,-6". Home
  // and five steps right stand before "11"; Delete takes its first 1, a step right passes the
  // second, 2 goes in: "1,-6,12,-6". End and Backspace take the last 6, 8 goes in.
  session.type(std::string("9,9,9") + CTRL_U + UP);
  ASSERT_TRUE(session.wait_for_last_line(PROMPT + "1,-6,11,-6"));
  session.type(std::string(HOME) + RIGHT + RIGHT + RIGHT + RIGHT + RIGHT + DELETE + RIGHT + "2" +
               END + BACKSPACE + "8\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  EXPECT_EQ(session.last_screen_lines(6), edited);

  // Up twice goes back to the first line, down once forward to the second.
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("y");
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type(std::string(UP) + UP);
  ASSERT_TRUE(session.wait_for_last_line(PROMPT + "1,-6,11,-6"));
  session.type(std::string(DOWN) + "\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  EXPECT_EQ(session.last_screen_lines(6), edited);

  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("n");
  EXPECT_TRUE(ends_as_found(session, 0));
}

// With the output going elsewhere (`cubic > file`), the typed line is left to the terminal's own
// line mode, which shows it where the person types; the editor would draw it into the file.
TEST(Terminal, WithTheOutputElsewhereTheTerminalEchoesTheLine) {
  TerminalSession session(TerminalSession::Output::Pipe);
  session.type("1,-6,11,-6\r");
  ASSERT_TRUE(session.wait_for("1,-6,11,-6\r\n"));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("n");
  EXPECT_TRUE(ends_as_found(session, 0));
  EXPECT_EQ(session.screen(), "1,-6,11,-6\r\n");
  EXPECT_EQ(session.piped_output(), std::string(24, '\n') +
                                        "SOLVE A CUBIC EQUATION\n"
                                        "     a*x^3 + b*x^2 + c*x + d = 0\n"
                                        "\n" +
                                        PROMPT + "\n" +
                                        "three separate real roots:\n"
                                        "x1= 1         x2= 3         x3= 2\n"
                                        "\n" +
                                        QUESTION + "no\n");
}

// ---- Suspending with Ctrl-Z ---------------------------------------------------------------------

// Ctrl-Z hands the terminal back as it was found; `fg` continues in the mode the program was in
// and draws the prompt and the line again on a line of their own, below whatever the shell wrote,
// with the cursor where it was in the line; the program goes on where it stood.
TEST(Terminal, CtrlZAtThePromptKeepsTheLineBeingTyped) {
  TerminalSession session;
  const std::string before = session.settings_at_start();
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type(std::string("1,-6,-6") + LEFT + LEFT);
  ASSERT_TRUE(session.wait_for("1,-6,-6"));
  const std::string editing = session.settings();
  ASSERT_NE(editing, before) << "the line editor has the terminal";
  session.type("\x1a");
  ASSERT_TRUE(session.wait_until_stopped());
  EXPECT_EQ(session.settings(), before);
  session.resume();
  ASSERT_TRUE(session.wait_for_settings(editing));
  ASSERT_TRUE(session.wait_for(PROMPT + "1,-6,-6"));
  EXPECT_TRUE(
      session.wait_for_last_lines({PROMPT + "1,-6,-6", STOPPED, CONTINUED, PROMPT + "1,-6,-6"}))
      << ::testing::PrintToString(session.last_screen_lines(4));
  session.type("11,\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  EXPECT_EQ(
      session.last_screen_lines(7),
      (std::vector<std::string>{CONTINUED, PROMPT + "1,-6,11,-6", "", "three separate real roots:",
                                "x1= 1         x2= 3         x3= 2", "", QUESTION_SHOWN}));
  session.type("n");
  EXPECT_TRUE(ends_as_found(session, 0));
}

TEST(Terminal, CtrlZAtTheQuestionAsksAgainAndReadsSingleKeys) {
  TerminalSession session;
  const std::string before = session.settings_at_start();
  ASSERT_TRUE(solved_to_the_question(session, "1,0,0,-8"));
  const std::string keys = session.settings();
  session.type("\x1a");
  ASSERT_TRUE(session.wait_until_stopped());
  EXPECT_EQ(session.settings(), before);
  session.resume();
  ASSERT_TRUE(session.wait_for_settings(keys));
  ASSERT_TRUE(session.wait_for(QUESTION));
  session.type("x");  // still ignored, still not shown
  ASSERT_TRUE(session.wait_until_waiting_for_input());
  EXPECT_EQ(session.arrived(), "");
  EXPECT_EQ(session.last_screen_lines(4),
            (std::vector<std::string>{QUESTION_SHOWN, STOPPED, CONTINUED, QUESTION_SHOWN}));
  session.type("n");
  EXPECT_TRUE(ends_as_found(session, 0));
  EXPECT_TRUE(session.screen().ends_with(QUESTION + "no\r\n"));
}

// ---- Ending -------------------------------------------------------------------------------------

struct Ending {
  const char* name;
  bool at_question;   // otherwise at the coefficient prompt
  const char* typed;  // typed before the ending, at the prompt
  const char* key;    // the key that ends the program, or none
  int signal_number;  // sent to the program when no key ends it
  int status;
};

void PrintTo(const Ending& c, std::ostream* out) {
  *out << c.name;
}

const Ending ENDINGS[] = {
    {"CtrlDAtThePrompt", false, "", "\x04", 0, 0},
    {"CtrlDAtTheQuestion", true, "", "\x04", 0, 0},
    {"CtrlCAtThePrompt", false, "", "\x03", 0, 128 + SIGINT},
    {"CtrlCWhileEditingALine", false, "1,2", "\x03", 0, 128 + SIGINT},
    {"CtrlCAtTheQuestion", true, "", "\x03", 0, 128 + SIGINT},
    {"CtrlBackslashAtTheQuestion", true, "", "\x1c", 0, 128 + SIGQUIT},
    {"TermWhileEditingALine", false, "1,2", nullptr, SIGTERM, 128 + SIGTERM},
    {"TermAtTheQuestion", true, "", nullptr, SIGTERM, 128 + SIGTERM},
    {"HangUpWhileEditingALine", false, "1,2", nullptr, SIGHUP, 128 + SIGHUP},
    {"HangUpAtTheQuestion", true, "", nullptr, SIGHUP, 128 + SIGHUP},
};

class TerminalEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(TerminalEnding, LeavesTheTerminalAsItWasFound) {
  const Ending& ending = GetParam();
  TerminalSession session;
  ASSERT_TRUE(session.wait_for(PROMPT));
  if (ending.at_question) {
    session.type("1,0,0,-8\r");
    ASSERT_TRUE(session.wait_for(QUESTION));
  } else {
    session.type(ending.typed);
    ASSERT_TRUE(session.wait_for(ending.typed));
  }
  ASSERT_TRUE(session.wait_for_key_mode());
  if (ending.key != nullptr) {
    session.type(ending.key);
  } else {
    session.send_signal(ending.signal_number);
  }
  EXPECT_TRUE(ends_as_found(session, ending.status));
  EXPECT_EQ(session.ending_signal(), ending.status > 128 ? ending.status - 128 : 0)
      << "a signal ends the program by itself, for the parent to see";
  EXPECT_TRUE(session.screen().ends_with("\r\n")) << "the line is ended";
}

INSTANTIATE_TEST_SUITE_P(Endings, TerminalEnding, ::testing::ValuesIn(ENDINGS),
                         [](const auto& info) { return std::string(info.param.name); });

// Output stopped with Ctrl-S holds the program in a write; a signal must still end it at once,
// the terminal restored, rather than leave it waiting to end the line.
TEST(Terminal, ASignalEndsTheProgramInTheMiddleOfItsOutput) {
  TerminalSession session;
  ASSERT_TRUE(solved_to_the_question(session, "1,-6,11,-6"));
  session.type("\x13y");  // Ctrl-S stops the output; y starts the next pass
  ASSERT_TRUE(session.wait_until_writing());
  session.send_signal(SIGTERM);
  EXPECT_TRUE(ends_as_found(session, 128 + SIGTERM));
  EXPECT_EQ(session.ending_signal(), SIGTERM);
}

}  // namespace
}  // namespace cubic
