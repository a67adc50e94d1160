// Whatever is typed at the editing prompt, the line solved is the one the screen shows: random
// lines of parts of numbers, every key the editor binds, Esc before keys, control characters
// and characters outside ASCII, each typed at the prompt and then compared with the same text
// given to the program as an argument.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/piped_program.hpp"
#include "tests/terminal_session.hpp"
#include "tests/terminal_steps.hpp"

namespace cubic {
namespace {

using testing::PROMPT;
using testing::QUESTION;
using testing::QUESTION_SHOWN;
using testing::TerminalSession;

// The sequences of the keys that send several bytes, each as the editor's tables name them, and
// some that no table names.
std::vector<std::string> key_sequences() {
  std::vector<std::string> keys;
  for (const char letter : std::string("ABCDHFPQRS")) {
    keys.push_back(std::string("\x1b[") + letter);
    keys.push_back(std::string("\x1bO") + letter);
    for (int modifier = 2; modifier <= 9; ++modifier) {
      keys.push_back("\x1b[1;" + std::to_string(modifier) + letter);
    }
  }
  for (const char letter : std::string("ABCDE")) {
    keys.push_back(std::string("\x1b[[") + letter);
  }
  for (int number = 1; number <= 34; ++number) {
    keys.push_back("\x1b[" + std::to_string(number) + "~");
    keys.push_back("\x1b[" + std::to_string(number) + ";5~");
  }
  for (const char* other : {"\x1b[Z", "\x1b[200~", "\x1bOa", "\x1b[1;2;3x", "\x1b[?1h"}) {
    keys.emplace_back(other);
  }
  return keys;
}

// One key: a part of a number, a control character (but those that end, stop or suspend the
// program, or stop its output, and Enter), a key's sequence, a character outside ASCII, a byte
// that starts no character or a C1 control character; often with 1 to 3 ESCs before it.
class Keys {
 public:
  explicit Keys(std::uint32_t seed) : random_(seed) {}

  std::string next() {
    std::string key;
    const std::uint32_t kind = pick(20);
    if (kind < 9) {
      key = std::string(1, "0123456789+-.,eE ,,-"[pick(20)]);
    } else if (kind < 12) {
      static const std::string CONTROLS =
          std::string(
              "\x01\x02\x05\x06\x07\x08\x09\x0b\x0c\x0e\x0f\x10\x12\x14\x15\x16\x17\x18"
              "\x19\x1d\x1e\x1f\x7f") +
          '\0';
      key = std::string(1, CONTROLS[pick(static_cast<std::uint32_t>(CONTROLS.size()))]);
    } else if (kind < 17) {
      static const std::vector<std::string> SEQUENCES = key_sequences();
      key = SEQUENCES[pick(static_cast<std::uint32_t>(SEQUENCES.size()))];
    } else {
      static const std::vector<std::string> FOREIGN = {
          "\u00e9", "\u2212", "\u4e2d", "\u00a0", "\u0435",   "\uff11",   "\U0001f600",
          "\u0301", "\xff",   "\xc3",   "\x80",   "\xc2\x85", "\xc2\x9b", "\xc2\x80"};
      key = FOREIGN[pick(static_cast<std::uint32_t>(FOREIGN.size()))];
    }
    if (pick(4) == 0) {
      key = std::string(1 + pick(3), '\x1b') + key;
    }
    return key;
  }

  std::uint32_t pick(std::uint32_t count) { return random_() % count; }

 private:
  std::mt19937 random_;
};

// The bytes in a form a failure message can show.
std::string escaped(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      text += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      text += hex;
    }
  }
  return text;
}

// What the program answers to `line` given as an argument: the report on its standard output,
// or the message of its refusal on standard error (the a = 0 answer among them).
std::string answer_to_argument(const std::string& line) {
  testing::PipedRun run;
  // "-" as an argument stands for the lines of standard input
  run.arguments =
      line == "-" ? std::vector<std::string>{"-"} : std::vector<std::string>{"--", line};
  run.wrapper = {"/usr/bin/env", "LC_ALL=C.UTF-8"};
  const testing::Finished finished = testing::run_piped(line == "-" ? "-\n" : "", run);
  if (finished.status == 0) {
    return finished.output;
  }
  // "cubic: LINE: MESSAGE"; the message is what follows the line as the program echoes it.
  const std::string& errors = finished.errors;
  for (const std::string message : {"Please type", "Value ", "The line is",
                                    "a=0 : use program KWADRA", "coefficients out of range"}) {
    const std::size_t at = errors.rfind(": " + message);
    if (at != std::string::npos) {
      return "refused: " + errors.substr(at + 2);
    }
  }
  return "status " + std::to_string(finished.status) + ": " + errors;
}

TEST(TypedLine, IsSolvedAsTheScreenShowsIt) {
  // Another seed can be given to try more lines than the test's own (a failure names its seed).
  const char* const seed_given = std::getenv("CUBIC_TYPED_LINE_SEED");
  const std::uint32_t SEED = seed_given != nullptr
                                 ? static_cast<std::uint32_t>(std::strtoul(seed_given, nullptr, 10))
                                 : 20261226;
  constexpr int LINES = 300;
  TerminalSession::Setup setup;
  setup.columns = 400;  // no line wraps: each is one row of the screen
  setup.rows = 30;
  setup.in_program = [] { setenv("LC_ALL", "C.UTF-8", 1); };
  TerminalSession session(setup);
  ASSERT_TRUE(session.wait_for(PROMPT));
  Keys keys(SEED);
  int solved = 0;
  for (int line = 0; line < LINES; ++line) {
    // An equation typed with random keys among its characters, or random keys alone.
    static const char* const EQUATIONS[] = {"1,-6,11,-6", "1,0,0,-8", "2,3,-1,5", "-1,2.5,-3e1,4"};
    std::string typed;
    if (keys.pick(6) == 0) {
      for (std::uint32_t count = 1 + keys.pick(14); count > 0; --count) {
        typed += keys.next();
      }
    } else {
      for (const char c : std::string(EQUATIONS[keys.pick(4)])) {
        if (keys.pick(5) == 0) {
          typed += keys.next();
        }
        typed += c;
      }
    }
    session.type(typed + "\r");
    const int outcome = session.wait_for_one_of({QUESTION, ".\r\n" + PROMPT});
    ASSERT_GE(outcome, 0) << "seed " << SEED << ", line " << line << ": " << escaped(typed);
    // The typed line's row, as screen_lines gives it: the prompt without its space at the end
    // when nothing is shown behind it.
    const std::vector<std::string> lines = session.screen_lines();
    const std::string prompt_shown = PROMPT.substr(0, PROMPT.size() - 1);
    std::size_t typed_row = lines.size() - 3;  // refused: the line, the refusal, the prompt
    std::string session_answer;
    if (outcome == 0) {
      // The line, an empty line, the report, an empty line and the question.
      ASSERT_EQ(lines.back(), QUESTION_SHOWN);
      typed_row = lines.size() - 1;
      while (typed_row > 0 && !lines[typed_row].starts_with(prompt_shown)) {
        --typed_row;
      }
      for (std::size_t row = typed_row + 2; row + 2 < lines.size(); ++row) {
        session_answer += lines[row] + "\n";
      }
      // The two answers that the program gives as an argument's refusals
      if (session_answer == "a=0 : use program KWADRA\n" ||
          session_answer == "coefficients out of range\n") {
        session_answer = "refused: " + session_answer;
      } else {
        ++solved;
      }
    } else {
      session_answer = "refused: " + lines[typed_row + 1] + "\n";
    }
    ASSERT_TRUE(lines[typed_row].starts_with(prompt_shown)) << escaped(lines[typed_row]);
    const std::string shown = lines[typed_row].substr(
        prompt_shown.size() + 1 > lines[typed_row].size() ? lines[typed_row].size()
                                                          : prompt_shown.size() + 1);
    EXPECT_EQ(session_answer, answer_to_argument(shown))
        << "seed " << SEED << ", line " << line << ": typed " << escaped(typed) << ", shown "
        << escaped(shown);
    if (outcome == 0) {
      ASSERT_TRUE(session.wait_for_key_mode());
      session.type("y");
      ASSERT_TRUE(session.wait_for(PROMPT));
    }
  }
  EXPECT_GT(solved, LINES / 10) << "too few lines solved to say much";
  session.type("\x15\x04");
  EXPECT_EQ(session.finish(), 0);
}

}  // namespace
}  // namespace cubic
