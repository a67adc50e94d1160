// Runs the program itself on a pseudo-terminal.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/piped_program.hpp"

namespace cubic::testing {

// The program on a pseudo-terminal of its own, as a person at a terminal would run it: a small
// job-control shell leads the terminal's session and runs the program as its foreground job, so
// that Ctrl-Z stops the program and resume() continues it, as `fg` would. As shells do, it writes
// "[1]+  Stopped  cubic" on a line of its own when the program stops and "cubic" when it goes on.
class TerminalSession {
 public:
  // Where the program's standard output goes; its input and standard error are the terminal.
  enum class Output { Terminal, Pipe };

  // How the program is started: where its output goes, the size of the terminal's window, the
  // terminal type it is told (TERM), the signals its parent has it ignore (as nohup does), and a
  // function called with the terminal before the program starts, to leave it in a state the
  // program must cope with (its settings, its descriptor's flags).
  struct Setup {
    Output output = Output::Terminal;
    unsigned short columns = 80;
    unsigned short rows = 24;
    std::string terminal_type = "vt100";
    std::vector<int> ignored_signals;
    std::vector<std::string> arguments;  // the program's (--exact, say)
    std::function<void(int terminal)> prepare;
    // Called in the program's own process just before it starts, to set what it inherits (its
    // environment, its resource limits).
    std::function<void()> in_program;
  };

  explicit TerminalSession(Output output = Output::Terminal,
                           const std::function<void(int terminal)>& prepare = nullptr);
  explicit TerminalSession(const Setup& setup);
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession();

  // What a person types: the bytes go to the terminal as keys.
  void type(std::string_view keys);
  // Reads the screen until `text` has appeared since the last call that found something (or the
  // start); false after a few seconds without it.
  bool wait_for(std::string_view text);
  // The same for several texts: the index of the one that appears first, or -1.
  int wait_for_one_of(const std::vector<std::string>& texts);
  // Reads the screen until its last line, as screen_lines gives it, is `line`; false after a few
  // seconds without it.
  bool wait_for_last_line(std::string_view line);
  // Reads the screen until its last lines, as last_screen_lines gives them, are `lines`; false
  // after a few seconds without them.
  bool wait_for_last_lines(const std::vector<std::string>& lines);
  // Reads what arrives within the given time and gives what is new since the last look.
  std::string settle(int milliseconds);
  // Reads what has arrived, without waiting, and gives what is new since the last look: once the
  // program is known to wait (for a key, or for room to write), all that it wrote is there.
  std::string arrived();
  // Waits until the terminal is out of line mode: the program reads single keys, or its line
  // editor has the terminal.
  bool wait_for_key_mode();
  // Waits until the terminal's settings, as settings() gives them, are `expected`.
  bool wait_for_settings(const std::string& expected);
  // Sends a signal to the program.
  void send_signal(int signal_number);
  // Waits until the program waits for input (a key, or the terminal's line): after something
  // that it answers has shown, it has then written all of its answer.
  bool wait_until_waiting_for_input();
  // Waits until the program is blocked writing its output, or waiting for room to write it (on a
  // descriptor left non-blocking).
  bool wait_until_writing();
  // The reads the program has made so far (its read system calls), and a wait until it has made
  // more than `before` and waits for input again: it has taken the keys typed since and done
  // with them what it does.
  long read_calls() const;
  bool wait_for_reads_after(long before);
  // Waits until the program has stopped (after Ctrl-Z); the shell then has the terminal back.
  bool wait_until_stopped();
  // Gives the terminal back to the program and continues it, as `fg` does.
  void resume();
  // Gives the window a new size, as a person dragging its corner does; the program is told by
  // SIGWINCH, and screen_lines wraps the rows anew from here on, as terminals today do.
  void resize(unsigned short columns, unsigned short rows);
  // Waits for the program to end; its exit status, or 128 + the signal that ended it.
  int finish();
  // After finish(): the signal that ended the program, or 0 if it exited.
  int ending_signal() const { return ending_signal_; }
  // The program's peak resident memory so far, in KiB.
  long peak_memory_kib() const;

  // The bytes typed that nobody has read yet: what a shell would read next; their number, or
  // the bytes themselves, which are then read.
  int unread_keys() const;
  std::string take_unread_keys();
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
  // carried out, in rows of the window's width (a row that is full goes on in the next, as with
  // automatic margins), without the spaces at their ends and the empty rows below the cursor,
  // which nobody sees. An unknown control
  // sequence appears in the text as <ESC...>, so that a test comparing lines fails on it.
  std::vector<std::string> screen_lines() const;
  // The last `count` of them (all, if there are fewer).
  std::vector<std::string> last_screen_lines(std::size_t count) const;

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
  // The window's size from the start, and each change of it with the length of the screen then.
  struct Window {
    std::size_t columns;
    std::size_t rows;
  };
  Window window_;
  std::vector<std::pair<std::size_t, Window>> resizes_;
  int ending_signal_ = 0;
};

}  // namespace cubic::testing
