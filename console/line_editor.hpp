// Line editing at a terminal, with a history of the lines of this run.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "console/input.hpp"

struct editline;
struct history;

namespace cubic::detail {

// libedit's editor in emacs mode on the program's own descriptors, with a history that lives only
// as long as the program: no history file and no ~/.editrc are read or written, so every run
// behaves the same. The editor reads the keys through a function of ours, which draws the prompt
// and the line again after `fg` and when the window changes its size.
class LineEditor {
 public:
  // The editor takes its keys from `input` first, so that bytes the Console has taken from the
  // terminal but not used yet come before those still waiting at the terminal.
  LineEditor(Input& input, int input_fd, int output_fd);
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
  // cut to one byte more than a line may have.
  LineEnd read(std::string_view prompt, std::string& line);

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

  // Where the stand-ins for bytes that are no character of the locale start: 0xDC80 to 0xDCFF,
  // halves of UTF-16 surrogate pairs, which no locale makes of a character.
  static constexpr wchar_t BYTE_STAND_IN = 0xDC00;
  // Longer than any key's sequence: what is held that long is dropped as no key's.
  static constexpr std::size_t MAX_SEQUENCE = 32;

  bool start_with_room();
  bool start();
  void bind_keys();
  static char* prompt_of(editline* editor);
  static int read_key(editline* editor, wchar_t* key);
  static unsigned char ignore_key(editline* editor, int key);
  static unsigned char insert_key(editline* editor, int key);
  void take_byte(char byte);
  void decode(char byte);
  bool follow_sequence(wchar_t key);
  bool is_full(wchar_t key) const;
  void draw_again(bool continued);
  bool follow_window();
  std::size_t cells_before_cursor(std::size_t width) const;
  std::string capability(const char* name) const;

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
  // The wide characters made of the bytes read, not yet given to the editor, and the bytes of a
  // character still coming; the last character given.
  std::wstring decoded_;
  std::string pending_;
  // The sequences bound to a key, and the bytes of one that a key is sending, held back until it
  // is whole: only a bound one reaches the editor, so that an unbound key leaves the line alone.
  std::set<std::string> bound_;
  std::string sequence_bytes_;
  wchar_t last_key_ = 0;
  enum class Sequence { None, Escape, Parameters, Letter };
  Sequence sequence_ = Sequence::None;  // how far the keys given are within a key's sequence
};

}  // namespace cubic::detail
