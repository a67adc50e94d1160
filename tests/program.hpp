// Runs the program itself: with piped standard input and output, or on a pseudo-terminal.
#pragma once

#include <string>
#include <string_view>

namespace cubic::testing {

// The path of the program under test, set by the build.
inline constexpr const char* PROGRAM = CUBIC_PROGRAM;

struct Finished {
  std::string output;  // all that the program wrote to standard output
  std::string errors;  // and to standard error
  int status;          // its exit status, or 128 + the signal that ended it
};

// Feeds `input` to the program's standard input, then closes it, and waits for the program.
Finished run_piped(std::string_view input);

}  // namespace cubic::testing

namespace cubic::testing {

// The program on a pseudo-terminal of its own, as a person at a terminal would run it.
class TerminalSession {
 public:
  TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession();

  // What a person types: the bytes go to the terminal as keys.
  void type(std::string_view keys);
  // Reads the screen until `text` has appeared since the last call that found something (or the
  // start); false after a few seconds without it.
  bool wait_for(std::string_view text);
  // Reads what arrives within the given time and gives what is new since the last look.
  std::string settle(int milliseconds);
  // Waits until the program reads single keys (the terminal is out of line mode).
  bool wait_for_key_mode();
  // Waits for the program to end; its exit status, or 128 + the signal that ended it.
  int finish();

  // The terminal's settings as `stty -g` shows them.
  std::string settings() const;
  // All the bytes the program and the terminal's echo put on the screen.
  const std::string& screen() const { return screen_; }

 private:
  bool read_some(int milliseconds);

  int master_ = -1;
  int slave_ = -1;  // kept open so that the settings can be read after the program ends
  std::string slave_name_;
  int pid_ = -1;
  std::string screen_;
  std::size_t seen_ = 0;  // how much of the screen wait_for and settle have passed
};

}  // namespace cubic::testing
