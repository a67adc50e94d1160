// The screen's current line as the program's output has left it: whether the cursor stands within
// it, and its text. The signal handlers read it to end the line before the program ends, and the
// Console reads it to draw the question again after `fg`.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>
#include <string_view>

namespace cubic::detail {

class ScreenLine {
 public:
  ScreenLine(int fd, bool is_terminal) : fd_(fd), is_terminal_(is_terminal) {}

  int fd() const { return fd_; }
  bool is_terminal() const { return is_terminal_; }

  // Whether what the screen shows leaves the cursor within a line. Read by the signal handlers.
  bool mid_line() const { return mid_line_ != 0; }

  // The text of the line the cursor stands in, from its start (or from a carriage return, which
  // takes the cursor back there), as far as it was written; kept only for a terminal, the one
  // screen that is ever drawn on again. Its length is the cursor's column.
  std::string_view text() const { return text_; }
  std::size_t column() const { return text_.size(); }

  // Before a write of `bytes` (not empty): noted as if it had gone through, for a signal that
  // comes as it does, since the screen may show the bytes before the write returns.
  void will_show(std::string_view bytes) { mid_line_ = bytes.back() != '\n' ? 1 : 0; }

  // Bytes that reached the screen.
  void shown(std::string_view bytes);

  // The line editor draws the prompt and the typed line itself, and the echo of Enter ends it.
  void editor_draws(std::string_view prompt) {
    text_ += prompt;
    mid_line_ = 1;
  }
  void editor_ended_line() {
    text_.clear();
    mid_line_ = 0;
  }

 private:
  int fd_;
  bool is_terminal_;
  volatile std::sig_atomic_t mid_line_ = 0;
  std::string text_;
};

}  // namespace cubic::detail
