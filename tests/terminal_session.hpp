// Runs the program itself on a pseudo-terminal.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/piped_program.hpp"

namespace cubic::testing {

// The program on a pseudo-terminal of its own, as a person at a terminal would run it: a small
// job-control shell leads the terminal's session and runs the program as its foreground job, so
// that Ctrl-Z stops the program and resume() continues it, as `fg` would.
class TerminalSession {
 public:
  // Where the program's standard output goes; its input and standard error are the terminal.
  enum class Output { Terminal, Pipe };

  // `prepare`, when given, is called with the terminal before the program starts, to leave it in a
  // state the program must cope with (its settings, its descriptor's flags).
  explicit TerminalSession(Output output = Output::Terminal,
                           const std::function<void(int terminal)>& prepare = nullptr);
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession();

  // What a person types: the bytes go to the terminal as keys.
  void type(std::string_view keys);
  // Reads the screen until `text` has appeared since the last call that found something (or the
  // start); false after a few seconds without it.
  bool wait_for(std::string_view text);
  // Reads the screen until its last line, as screen_lines gives it, is `line`; false after a few
  // seconds without it.
  bool wait_for_last_line(std::string_view line);
  // Reads what arrives within the given time and gives what is new since the last look.
  std::string settle(int milliseconds);
  // Waits until the terminal is out of line mode: the program reads single keys, or its line
  // editor has the terminal.
  bool wait_for_key_mode();
  // Waits until the terminal's settings, as settings() gives them, are `expected`.
  bool wait_for_settings(const std::string& expected);
  // Sends a signal to the program.
  void send_signal(int signal_number);
  // Waits until the program is blocked writing its output.
  bool wait_until_writing();
  // Waits until the program has stopped (after Ctrl-Z); the shell then has the terminal back.
  bool wait_until_stopped();
  // Gives the terminal back to the program and continues it, as `fg` does.
  void resume();
  // Waits for the program to end; its exit status, or 128 + the signal that ended it.
  int finish();

  // The bytes typed that nobody has read yet: what a shell would read next.
  int unread_keys() const;
  // The terminal's settings as `stty -g` shows them.
  std::string settings() const;
  // The settings as the terminal had them before the program started.
  const std::string& settings_at_start() const { return settings_at_start_; }
  // With Output::Pipe: what the program wrote to standard output, read to its end (call it after
  // finish()).
  std::string piped_output();
  // With Output::Pipe: stops reading the program's standard output, as a reader that goes away.
  void close_piped_output();
  // All the bytes the program and the terminal's echo put on the screen.
  const std::string& screen() const { return screen_; }
  // The lines the screen shows once the line editor's cursor movements and erasures have been
  // carried out. An unknown control sequence appears in the text as <ESC...>, so that a test
  // comparing lines fails on it.
  std::vector<std::string> screen_lines() const;

 private:
  bool read_some(int milliseconds);

  int master_ = -1;
  int slave_ = -1;  // kept open so that the settings can be read after the program ends
  std::string slave_name_;
  std::string settings_at_start_;
  int shell_ = -1;    // the job-control shell
  int program_ = -1;  // the program, in a process group of its own
  int to_shell_ = -1;
  int from_shell_ = -1;
  int output_pipe_ = -1;
  std::string screen_;
  std::size_t seen_ = 0;  // how much of the screen wait_for and settle have passed
};

}  // namespace cubic::testing
