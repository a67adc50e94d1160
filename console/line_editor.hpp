// Line editing at a terminal, with a history of the lines of this run.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

#include "console/input.hpp"
#include "console/keys.hpp"

struct editline;
struct history;

namespace cubic::detail {

// libedit's editor on the program's own descriptors, with a history that lives only as long as
// the program: no history file and no ~/.editrc are read or written, so every run behaves the
// same. The keys are read and decoded by the program, and libedit is given only the editing
// actions of the keys that the manual lists and the characters to put into the line, never a
// byte as typed: every byte typed either is such a key or stays in the line, shown as libedit
// shows it (a control character as ^X, a byte that is no character as \U+DCxx), so that the
// line solved is always the one on the screen. The read of the keys draws the prompt and the
// line again after `fg` and when the window changes its size.
//
// Its parts: line_editor.cpp (the keys), editor_start.cpp (libedit's start, on a thread whose
// stack is known), editor_bindings.cpp (what libedit is given to do), editor_redraw.cpp (the
// drawing after a change of the window's size).
class LineEditor {
 public:
  // The editor takes its keys from `input` first, so that bytes the Console has taken from the
  // terminal but not used yet come before those still waiting at the terminal. `end_of_file` is
  // the terminal's end-of-file character, or -1.
  LineEditor(Input& input, int input_fd, int output_fd, int end_of_file);
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;
  ~LineEditor();

  // Whether the editor can take the next line, behind a prompt of `prompt_size` characters. It
  // starts on first use, and only in a window of at most MAX_COLUMNS x MAX_ROWS (its display
  // holds every cell of the window, and it learns the size of a window anew for each line) that
  // holds the prompt and the longest line taken, on a terminal that can move its cursor up.
  // Elsewhere the terminal's own line mode reads it.
  bool usable(std::size_t prompt_size);

  // Shows the prompt and lets the line be typed and edited; gives the line without its line end,
  // cut to one byte more than a line may have. `after_yes`: the question before was answered
  // with y, and e, s and Enter that come first to the empty line are the rest of that answer.
  LineEnd read(std::string_view prompt, std::string& line, bool after_yes);

  // Keeps a line for recall with the up arrow. Over-long lines are left out, so that the history
  // stays small whatever is pasted.
  void remember(const std::string& line);

 private:
  static constexpr int HISTORY_LINES = 100;
  static constexpr unsigned MAX_COLUMNS = 1000;
  static constexpr unsigned MAX_ROWS = 250;

  // What libedit's start is given: room on the heap for what its start and its key bindings take
  // at the largest window (with 4 MiB an address-space limit near 10 MiB still let one of its
  // allocations fail, which libedit does not survive), and the stack its reading of the terminal's
  // description takes, with room to spare.
  static constexpr std::size_t START_ROOM = 8 * 1024 * 1024;
  static constexpr std::size_t START_STACK = 1024 * 1024;

  // Where the stand-ins for bytes that are no character of the locale start: 0xDC80 to 0xDCFF
  // (and 0xDC00 for a NUL), halves of UTF-16 surrogate pairs, which no locale makes of a
  // character.
  static constexpr wchar_t BYTE_STAND_IN = 0xDC00;

  // The rest of "yes" still taken with the answer: e, then s, then Enter.
  enum class AnswerRest { None, E, S, Enter };

  // editor_start.cpp
  bool start_with_room();
  bool start();
  std::string capability(const char* name) const;

  // editor_bindings.cpp
  void bind_actions();
  static wchar_t command_of(Action action);
  static bool shown_as_itself(wchar_t character);
  static unsigned char type_character(editline* editor, int command);
  static unsigned char do_nothing(editline* editor, int command);
  bool is_full(wchar_t character) const;

  // line_editor.cpp
  static LineEditor& of(editline* editor);
  static char* prompt_of(editline* editor);
  static int read_key(editline* editor, wchar_t* command);
  int next_byte();
  void take_key(const Key& key);
  bool rest_of_answer(const Key& key);
  static bool shows(wchar_t character);
  void type_byte(char byte);
  void end_character();
  void give(Action action, wchar_t character = 0);

  // editor_redraw.cpp
  void draw_again(bool continued);
  bool follow_window();
  std::size_t cursor_row(std::size_t old_width, std::size_t new_width) const;
  // The cells of the screen that libedit shows `character` in, from `column` of a row: a tab runs
  // to the next multiple of 8, a control character shows as ^X, another one that cannot be
  // printed as \U+XXXX, and a wide character takes two.
  static std::size_t cells_of(wchar_t character, std::size_t column);

  Input& keys_;
  int input_fd_;
  int output_fd_;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
  FILE* quiet_ = nullptr;  // where libedit's own remarks go: nowhere
  editline* editor_ = nullptr;
  struct history* history_ = nullptr;
  std::string prompt_;
  bool started_ = false;
  bool ready_ = false;
  KeyDecoder decoder_;
  // What libedit is given next: the command of an action, each with the character it types
  // (only the command of Type has one), and the character the command being carried out types.
  struct Step {
    wchar_t command;
    wchar_t character;
  };
  std::deque<Step> steps_;
  wchar_t typing_ = 0;
  std::string pending_;  // the bytes of a character still coming
  char enter_ = 0;       // the byte of the Enter that ended the line
  AnswerRest answer_rest_ = AnswerRest::None;
};

}  // namespace cubic::detail
