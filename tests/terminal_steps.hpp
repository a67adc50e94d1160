// The steps that the pseudo-terminal tests take again and again: the program brought to the
// question, and its end checked with the terminal as it was found. Each gives an assertion result,
// so that a test says at the call what it requires (ASSERT_TRUE) or checks (EXPECT_TRUE), and a
// failure names the step and what was seen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/terminal_session.hpp"

namespace cubic::testing {

inline const std::string PROMPT = "Enter a,b,c,d (separated by comma's) : ";
inline const std::string QUESTION = "Solve another equation? (Y/N) : ";
// The question as screen_lines shows it: the space at its end does not show.
inline const std::string QUESTION_SHOWN = "Solve another equation? (Y/N) :";

// The last lines of the screen once 1,-6,11,-6 has been typed at the prompt and solved.
inline const std::vector<std::string> SOLVED_123 = {PROMPT + "1,-6,11,-6",
                                                    "",
                                                    "three separate real roots:",
                                                    "x1= 1         x2= 3         x3= 2",
                                                    "",
                                                    QUESTION_SHOWN};

// The last lines of the screen once 1,0,0,-8 has been typed at the prompt and solved.
inline const std::vector<std::string> SOLVED_208 = {PROMPT + "1,0,0,-8",
                                                    "",
                                                    "1 real and 2 complex roots:",
                                                    "x1  = 2",
                                                    "x2,3=-1 +/- i * 1.732051",
                                                    "",
                                                    QUESTION_SHOWN};

// The lines of a text, split at its line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// The first prompt shown, `line` typed with Enter, and the question that follows waiting for a
// key in key mode.
inline ::testing::AssertionResult solved_to_the_question(TerminalSession& session,
                                                         const std::string& line) {
  if (!session.wait_for(PROMPT)) {
    return ::testing::AssertionFailure() << "no prompt";
  }
  session.type(line + "\r");
  if (!session.wait_for(QUESTION)) {
    return ::testing::AssertionFailure() << "no question after " << line;
  }
  if (!session.wait_for_key_mode()) {
    return ::testing::AssertionFailure() << "the question is not read as single keys";
  }
  return ::testing::AssertionSuccess();
}

// The program ends with `status` (as finish() gives it) and leaves the terminal's settings as
// they were before it started.
inline ::testing::AssertionResult ends_as_found(TerminalSession& session, int status) {
  const int ended = session.finish();
  const std::string settings = session.settings();
  if (ended == status && settings == session.settings_at_start()) {
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (ended != status) {
    failure << "ended with " << ended << ", not " << status << "; ";
  }
  if (settings != session.settings_at_start()) {
    failure << "the terminal's settings are " << settings << ", found "
            << session.settings_at_start();
  } else {
    failure << "the terminal's settings are as found";
  }
  return failure;
}

}  // namespace cubic::testing
