// Line editing at a terminal, with a history of the lines of this run.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "console/terminal/input.hpp"

struct editline;
struct history;

namespace cubic::detail {

// libedit's editor in emacs mode on the program's own descriptors, with a history that lives only
// as long as the program: no history file and no ~/.editrc are read or written, so every run
// behaves the same.
class LineEditor {
 public:
  // The editor takes its keys from `input`, so that bytes the Console has taken from the terminal
  // but not used yet come first.
  LineEditor(Input& input, int input_fd, int output_fd);
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;
  ~LineEditor();

  bool ready() const { return ready_; }

  // Shows the prompt and lets the line be typed and edited; gives the line without its line end,
  // cut to one byte more than a line may have.
  LineEnd read(std::string_view prompt, std::string& line);

  // Keeps a line for recall with the up arrow. Over-long lines are left out, so that the history
  // stays small whatever is pasted.
  void remember(const std::string& line);

 private:
  static constexpr int HISTORY_LINES = 100;

  static char* prompt_of(editline* editor);
  static int read_character(editline* editor, wchar_t* character);

  Input& keys_;
  FILE* input_;
  int output_fd_;
  FILE* output_;
  editline* editor_ = nullptr;
  struct history* history_ = nullptr;
  std::string prompt_;
  bool ready_ = false;
};

}  // namespace cubic::detail
