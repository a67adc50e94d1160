// The program's reading at a (pseudo-)terminal: keys typed ahead, pasted sessions and terminals
// left in unusual states by whatever ran before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/piped_program.hpp"
#include "tests/terminal_session.hpp"
#include "tests/terminal_steps.hpp"

namespace cubic {
namespace {

using testing::ends_as_found;
using testing::lines_of;
using testing::PROMPT;
using testing::QUESTION;
using testing::QUESTION_SHOWN;
using testing::SOLVED_208;
using testing::solved_to_the_question;
using testing::TerminalSession;

// Waits until the terminal's settings satisfy `wanted`; false after a few seconds.
bool wait_for_mode(int terminal, bool (*wanted)(const termios&)) {
  for (int tries = 0; tries < 500; ++tries) {
    termios now{};
    if (tcgetattr(terminal, &now) == 0 && wanted(now)) {
      return true;
    }
    usleep(10000);
  }
  return false;
}

bool line_mode(const termios& t) {
  return (t.c_lflag & ICANON) != 0 && (t.c_lflag & ECHO) != 0;
}

bool key_mode(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO)) == 0 && t.c_cc[VMIN] == 1;
}

// ---- Keys typed ahead ---------------------------------------------------------------------------

// The coefficients typed right behind the y, in the same burst, are the next prompt's line: the
// editor shows them as typed and Enter solves them.
TEST(TerminalInput, KeysTypedAheadAtTheQuestionGoToTheNextPrompt) {
  TerminalSession session;
  ASSERT_TRUE(solved_to_the_question(session, "1,-6,11,-6"));
  session.type("y1,0,0,-8\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  EXPECT_EQ(session.last_screen_lines(7), SOLVED_208);
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("n");
  EXPECT_TRUE(ends_as_found(session, 0));
}

// A whole session pasted at the first prompt gives the passes that the same text gives piped in:
// each line end after an answer key goes with the key, and nothing else is lost. What follows the
// last answer is left for the shell.
TEST(TerminalInput, APastedSessionGivesThePipedPasses) {
  const std::string pasted = "1,2,3,4\ny\n0,1,2,3\nY\n1,-6,11,-6\nxn\n";
  const std::string for_the_shell = "ls\r";
  const testing::Finished piped = testing::run_piped(pasted);
  ASSERT_EQ(piped.status, 0);

  TerminalSession session;
  ASSERT_TRUE(session.wait_for(PROMPT));
  ASSERT_TRUE(session.wait_for_key_mode());  // the editor has the terminal
  std::string keys = pasted;
  for (char& c : keys) {
    c = c == '\n' ? '\r' : c;  // a terminal pastes line ends as Enter
  }
  session.type(keys + for_the_shell);
  EXPECT_TRUE(ends_as_found(session, 0));
  EXPECT_EQ(session.screen_lines(), lines_of(piped.output));
  EXPECT_EQ(session.unread_keys(), static_cast<int>(for_the_shell.size()) + 1);  // and n's Enter
}

// The same without the editor, where the terminal's own line mode reads the lines (on a terminal
// that cannot move its cursor, and with the output elsewhere): that mode turns each carriage
// return into a line feed as it arrives, and a CR LF pair must still be one line end, after a line
// and after an answer. The screen is the terminal's echo of the block and the program's output,
// which is the piped output without its echo of each line.
TEST(TerminalInput, APastedBlockWithCrLfLineEndsInLineModeGivesThePipedPasses) {
  const std::string pasted = "1,2\r\n1,-6,11,-6\r\ny\r\n0,1,2,3\r\nyes\r\n1,0,0,-8\r\nn\r\n";
  const testing::Finished piped = testing::run_piped(pasted);
  ASSERT_EQ(piped.status, 0);
  std::string output;  // the piped output without the echo of the lines
  for (std::size_t at = 0; at < piped.output.size();) {
    const std::size_t prompt = piped.output.find(PROMPT, at);
    if (prompt == std::string::npos) {
      output += piped.output.substr(at);
      break;
    }
    output += piped.output.substr(at, prompt + PROMPT.size() - at);
    at = piped.output.find('\n', prompt) + 1;
  }
  std::string echo;  // the terminal shows each line end that it reads as the start of a new line
  for (const char c : pasted) {
    echo += c == '\r' || c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  const auto on_screen = [](const std::string& text) {
    std::string shown;
    for (const char c : text) {
      shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return shown;
  };
  for (const bool plain_terminal : {true, false}) {
    SCOPED_TRACE(plain_terminal ? "TERM=dumb" : "output to a pipe");
    TerminalSession::Setup setup;
    if (plain_terminal) {
      setup.terminal_type = "dumb";
    } else {
      setup.output = TerminalSession::Output::Pipe;
    }
    TerminalSession session(setup);
    const std::size_t first_prompt = output.find(PROMPT) + PROMPT.size();
    if (plain_terminal) {
      ASSERT_TRUE(session.wait_for(PROMPT));
    }
    session.type(pasted);
    EXPECT_TRUE(ends_as_found(session, 0));
    if (plain_terminal) {
      EXPECT_EQ(session.screen(), on_screen(output.substr(0, first_prompt)) + echo +
                                      on_screen(output.substr(first_prompt)));
    } else {
      EXPECT_EQ(session.screen(), echo);
      EXPECT_EQ(session.piped_output(), output);
    }
    EXPECT_EQ(session.unread_keys(), 2);  // the line end after the final n
  }
}

// ---- Terminals left in unusual states -----------------------------------------------------------

// A terminal in non-canonical mode with no minimum and no timer returns at once from a read with
// nothing typed. With the output elsewhere the terminal's own line mode reads the line, so the
// program sets that mode while it reads and puts the found settings back afterwards.
TEST(TerminalInput, ReadsALineFromATerminalFoundReadingBytesWithoutWaiting) {
  int terminal = -1;
  TerminalSession session(TerminalSession::Output::Pipe, [&terminal](int fd) {
    terminal = fd;
    termios settings{};
    tcgetattr(terminal, &settings);
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    tcsetattr(terminal, TCSANOW, &settings);
  });
  ASSERT_TRUE(wait_for_mode(terminal, line_mode));
  session.type("1,-6,");
  usleep(200000);  // a pause while typing does not end the line
  session.type("11,-6\r");
  ASSERT_TRUE(session.wait_for("1,-6,11,-6\r\n"));
  ASSERT_TRUE(wait_for_mode(terminal, key_mode));
  session.type("n");
  EXPECT_TRUE(ends_as_found(session, 0));
  EXPECT_EQ(session.screen(), "1,-6,11,-6\r\n");
  EXPECT_TRUE(session.piped_output().ends_with(PROMPT +
                                               "\n"
                                               "three separate real roots:\n"
                                               "x1= 1         x2= 3         x3= 2\n"
                                               "\n" +
                                               QUESTION + "no\n"));
}

// A parent may leave the terminal dropping carriage returns (IGNCR), which is all that Enter
// sends. In a window too narrow for the editor the terminal's own line mode reads the line, and
// Enter must still end it there, as at the question.
TEST(TerminalInput, EnterEndsTheLineAtATerminalFoundIgnoringCarriageReturns) {
  TerminalSession::Setup setup;
  setup.columns = 20;
  setup.prepare = [](int terminal) {
    termios settings{};
    tcgetattr(terminal, &settings);
    settings.c_iflag |= IGNCR;
    tcsetattr(terminal, TCSANOW, &settings);
  };
  TerminalSession session(setup);
  ASSERT_TRUE(solved_to_the_question(session, "1,-6,11,-6"));
  session.type("y");
  ASSERT_TRUE(session.wait_for(PROMPT));
  session.type("1,0,0,-8\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("n");
  EXPECT_TRUE(ends_as_found(session, 0));
}

// With the end-of-file character switched off (`stty eof undef` sets it to _POSIX_VDISABLE, which
// is 0), a NUL byte at the question is a key like any other: ignored, not the end.
TEST(TerminalInput, ADisabledEndOfFileCharacterMatchesNoKey) {
  TerminalSession session(TerminalSession::Output::Terminal, [](int terminal) {
    termios settings{};
    tcgetattr(terminal, &settings);
    settings.c_cc[VEOF] = _POSIX_VDISABLE;
    tcsetattr(terminal, TCSANOW, &settings);
  });
  ASSERT_TRUE(solved_to_the_question(session, "1,0,0,-8"));
  session.type(std::string(1, '\0'));
  ASSERT_TRUE(session.wait_until_waiting_for_input());
  EXPECT_EQ(session.arrived(), "");
  session.type("n");
  EXPECT_TRUE(ends_as_found(session, 0));
  EXPECT_TRUE(session.screen().ends_with(QUESTION + "no\r\n"));
}

// A terminal that a parent left non-blocking refuses reads with nothing typed and writes while
// its output is stopped. The program waits for it as for any terminal: the editor for the line,
// the question for its key, and the output for Ctrl-Q.
TEST(TerminalInput, WaitsForATerminalLeftNonBlocking) {
  TerminalSession session(TerminalSession::Output::Terminal, [](int terminal) {
    fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
  });
  ASSERT_TRUE(session.wait_for(PROMPT));
  ASSERT_TRUE(session.wait_until_waiting_for_input());
  session.type("1,-6,11,-6\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  ASSERT_TRUE(session.wait_until_waiting_for_input());
  session.type("\x13y");  // Ctrl-S stops the output; y starts the next pass
  ASSERT_TRUE(session.wait_until_writing());
  EXPECT_EQ(session.arrived(), "");
  session.type("\x11");  // Ctrl-Q lets it go on
  ASSERT_TRUE(session.wait_for(PROMPT));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type(
      "\x13"
      "1,0,0,-8");  // the editor's echo waits too
  ASSERT_TRUE(session.wait_until_writing());
  EXPECT_EQ(session.arrived(), "");
  session.type("\x11\r");
  ASSERT_TRUE(session.wait_for(QUESTION));
  EXPECT_EQ(session.last_screen_lines(7), SOLVED_208);
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("n");
  EXPECT_TRUE(ends_as_found(session, 0));
  EXPECT_TRUE(session.screen().ends_with(QUESTION + "no\r\n"));
}

// With the output elsewhere, a change of the window's size at the question is only noted: the y
// typed then answers, and Ctrl-D at the next prompt, read by the terminal's own line mode, ends
// the program.
TEST(TerminalInput, CtrlDAtThePromptAfterAWindowChangeAtTheQuestionEnds) {
  int terminal = -1;
  TerminalSession session(TerminalSession::Output::Pipe, [&terminal](int fd) { terminal = fd; });
  session.type("1,-6,11,-6\r");
  ASSERT_TRUE(session.wait_for("1,-6,11,-6\r\n"));
  ASSERT_TRUE(wait_for_mode(terminal, key_mode));
  session.resize(100, 30);
  usleep(100000);
  session.type("y");
  ASSERT_TRUE(wait_for_mode(terminal, line_mode));
  session.type("\x04");
  EXPECT_TRUE(ends_as_found(session, 0));
  EXPECT_EQ(session.screen(), "1,-6,11,-6\r\n");
  EXPECT_TRUE(session.piped_output().ends_with(QUESTION + "yes\n" + std::string(24, '\n') +
                                               "SOLVE A CUBIC EQUATION\n"
                                               "     a*x^3 + b*x^2 + c*x + d = 0\n"
                                               "\n" +
                                               PROMPT + "\n"));
}

// A reader of the output that goes away ends the program as it ends a filter in a pipeline: by
// SIGPIPE, with no message on the terminal, and the terminal as it was found.
TEST(TerminalInput, AReaderThatGoesAwayEndsTheProgramQuietly) {
  TerminalSession session(TerminalSession::Output::Pipe);
  session.type("1,-6,11,-6\r");
  ASSERT_TRUE(session.wait_for("1,-6,11,-6\r\n"));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.close_piped_output();
  session.type("y");
  EXPECT_TRUE(ends_as_found(session, 128 + SIGPIPE));
  EXPECT_EQ(session.screen(), "1,-6,11,-6\r\n");
}

}  // namespace
}  // namespace cubic
