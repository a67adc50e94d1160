// The line editor: libedit set up on the terminal, its key bindings and the history of this run.

#include "console/line_editor.hpp"

#include <histedit.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>
#include <utility>

#include "console/signals.hpp"
#include "console/terminal_modes.hpp"

namespace cubic::detail {

namespace {

winsize window_of(int fd) {
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) != 0) {
    window = {};
  }
  return window;
}

LineEditor& editor_of(EditLine* editor) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  return *static_cast<LineEditor*>(data);
}

// The actions of the keys that move and erase, by the letter that ends their sequence (CSI or
// SS3, bare or as "ESC [ 1 ; m letter" with a modifier m).
struct LetterKey {
  char letter;
  const char* action;
  const char* by_word;  // with Ctrl or Alt, where that moves by words
};
constexpr LetterKey LETTER_KEYS[] = {
    {'A', "ed-prev-history", nullptr},     {'B', "ed-next-history", nullptr},
    {'C', "ed-next-char", "em-next-word"}, {'D', "ed-prev-char", "ed-prev-word"},
    {'H', "ed-move-to-beg", nullptr},      {'F', "ed-move-to-end", nullptr},
};
// F1 to F4, which end in these letters in the same forms.
constexpr char FUNCTION_LETTERS[] = {'P', 'Q', 'R', 'S'};

// The keys sent as "ESC [ n ~" or "ESC [ n ; m ~": Home, Insert, Delete, End, PageUp, PageDown
// (1 to 8, in the VT220's and rxvt's numbering), and F1 to F20 (11 to 34).
struct TildeKey {
  int number;
  const char* action;  // nullptr: the key does nothing here
};
constexpr TildeKey TILDE_KEYS[] = {
    {1, "ed-move-to-beg"}, {2, nullptr},          {3, "ed-delete-next-char"},
    {4, "ed-move-to-end"}, {5, nullptr},          {6, nullptr},
    {7, "ed-move-to-beg"}, {8, "ed-move-to-end"}, {11, nullptr},
    {12, nullptr},         {13, nullptr},         {14, nullptr},
    {15, nullptr},         {17, nullptr},         {18, nullptr},
    {19, nullptr},         {20, nullptr},         {21, nullptr},
    {23, nullptr},         {24, nullptr},         {25, nullptr},
    {26, nullptr},         {28, nullptr},         {29, nullptr},
    {31, nullptr},         {32, nullptr},         {33, nullptr},
    {34, nullptr},
};

// The modifiers as xterm numbers them: 2 Shift, 3 Alt, 4 Shift-Alt, 5 Ctrl, 6 Ctrl-Shift, 7
// Ctrl-Alt, 8 Ctrl-Alt-Shift.
constexpr int FIRST_MODIFIER = 2;
constexpr int LAST_MODIFIER = 8;
bool with_ctrl_or_alt(int modifier) {
  return modifier != 2;
}

const char* const IGNORE = "cubic-ignore";
const char* const INSERT_KEY = "cubic-insert-key";

// A capability string without its padding ("$<5>"), which a terminal today does not need.
std::string without_padding(const char* text) {
  std::string plain;
  for (const char* c = text; *c != '\0'; ++c) {
    if (c[0] == '$' && c[1] == '<') {
      while (*c != '\0' && *c != '>') {
        ++c;
      }
      if (*c == '\0') {
        break;
      }
    } else {
      plain += *c;
    }
  }
  return plain;
}

// The editor's output stream on the terminal. A terminal that a parent left non-blocking refuses a
// write while its output is stopped (Ctrl-S) or full; the write waits for room then, as a
// blocking one would, instead of losing what the editor draws. Other failures are left to the
// editor, which goes on as if the bytes were shown.
ssize_t write_waiting(void* cookie, const char* data, std::size_t size) {
  const int fd = *static_cast<const int*>(cookie);
  for (;;) {
    const ssize_t written = write(fd, data, size);
    if (written >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      return written;
    }
    if (errno != EINTR) {
      pollfd polled{fd, POLLOUT, 0};
      poll(&polled, 1, -1);
    }
  }
}

// Whether the heap can still grow by `size` bytes, asked on the thread that then starts libedit,
// once its own stack is mapped. In pieces of the size libedit's display takes, which come from the
// heap as libedit's do: one block as large would be mapped on its own and say nothing of the
// heap's room.
bool heap_has_room(std::size_t size) {
  constexpr std::size_t PIECE = 64 * 1024;
  std::array<void*, 128> pieces{};
  const std::size_t count = std::min(pieces.size(), size / PIECE);
  std::size_t taken = 0;
  while (taken < count && (pieces[taken] = std::malloc(PIECE)) != nullptr) {
    ++taken;
  }
  for (std::size_t i = 0; i < taken; ++i) {
    std::free(pieces[i]);
  }
  return taken == count;
}

}  // namespace

LineEditor::LineEditor(Input& input, int input_fd, int output_fd)
    : keys_(input), input_fd_(input_fd), output_fd_(output_fd) {}

bool LineEditor::usable(std::size_t prompt_size) {
  const winsize window = window_of(input_fd_);
  if (window.ws_col > MAX_COLUMNS || window.ws_row > MAX_ROWS) {
    return false;
  }
  // A window of known size must hold the prompt and the longest line the program takes, and one
  // character more: libedit cannot show a line taller than the window (nor any line in a single
  // column) rightly.
  const std::size_t cells = std::size_t{window.ws_col} * window.ws_row;
  if (cells != 0 && cells < prompt_size + MAX_LINE_LENGTH + 2) {
    return false;
  }
  if (!started_) {
    started_ = true;
    ready_ = start_with_room();
  }
  return ready_;
}

// libedit does not survive every allocation that fails while it starts, and its reading of the
// terminal's description takes far more stack than the rest of the program (below about 128 KiB
// it overflows). So it starts only when the memory its display may take can be had, and on a
// thread of its own whose stack is known to be large enough, whatever the limit of the program's
// own stack; with neither the terminal's own line mode reads the line. The signals go to the
// program's own thread, which waits meanwhile.
bool LineEditor::start_with_room() {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    return false;
  }
  pthread_attr_setstacksize(&attributes, START_STACK);
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t thread;
  const bool created = pthread_create(
                           &thread, &attributes,
                           [](void* editor) -> void* {
                             auto& self = *static_cast<LineEditor*>(editor);
                             self.ready_ = heap_has_room(START_ROOM) && self.start();
                             return nullptr;
                           },
                           this) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attributes);
  if (!created) {
    return false;
  }
  pthread_join(thread, nullptr);
  return ready_;
}

bool LineEditor::start() {
  input_ = fdopen(dup(input_fd_), "r");
  output_ = fopencookie(&output_fd_, "w", {nullptr, write_waiting, nullptr, nullptr});
  // A terminal type without a description makes libedit say so and use a basic one; the basic
  // one is what the program wants there too, without the remark on the screen.
  quiet_ = std::fopen("/dev/null", "w");
  if (input_ == nullptr || output_ == nullptr || quiet_ == nullptr) {
    return false;
  }
  editor_ = el_init_fd("cubic", input_, output_, quiet_, input_fd_, output_fd_, fileno(quiet_));
  history_ = history_init();
  if (editor_ == nullptr || history_ == nullptr) {
    return false;
  }
  HistEvent event;
  history(history_, &event, H_SETSIZE, HISTORY_LINES);
  history(history_, &event, H_SETUNIQUE, 1);  // the same line twice in a row is kept once
  el_set(editor_, EL_EDITOR, "emacs");
  // libedit's own handlers are left out: they would pass each signal on to the whole process
  // group and redraw from within the handler. The Console's handlers restore the terminal and
  // end or suspend the program whether the editor is reading or not, and note what read_key
  // draws again.
  el_set(editor_, EL_SIGNAL, 0);
  el_set(editor_, EL_CLIENTDATA, this);
  el_set(editor_, EL_PROMPT, &LineEditor::prompt_of);
  el_set(editor_, EL_HIST, history, history_);
  el_set(editor_, EL_GETCFN, &LineEditor::read_key);
  // A terminal that cannot move the cursor up (TERM=dumb, or libedit's basic description of a
  // type it does not know) cannot show a line edited across rows, nor draw one again after a
  // change of width: its own line mode reads the line there.
  if (capability("up").empty()) {
    return false;
  }
  bind_keys();
  // libedit puts the terminal into a line mode with echo when it starts and after each line;
  // without echo there, a key that comes just then is shown once, by the editor, when it reads it.
  // In both of its modes a carriage return stays one, so that a pasted CR LF can be told from
  // two line ends.
  el_set(editor_, EL_SETTY, "-x", "-echo", "-icrnl", nullptr);
  el_set(editor_, EL_SETTY, "-d", "-icrnl", "-inlcr", nullptr);
  enter_mode_between_reads();
  return true;
}

// Keys that terminals send in more than one way are bound whatever the terminal description says,
// and every other key of the keyboard's editing block and function row does nothing: libedit
// would otherwise drop the start of a sequence it does not know and insert its rest ("~", "4~").
// Ctrl-U erases up to the cursor and Ctrl-W the word before it, as in most line editors.
void LineEditor::bind_keys() {
  el_set(editor_, EL_ADDFN, IGNORE, "Does nothing", &LineEditor::ignore_key);
  el_set(editor_, EL_ADDFN, INSERT_KEY, "Inserts the key after ESC", &LineEditor::insert_key);
  // rxvt, and xterm told to, sends Alt with a key that sends a sequence as ESC and the key's
  // sequence: each does what the key does with Alt.
  auto bind = [this](const std::string& keys, const char* action, const char* with_alt) {
    el_set(editor_, EL_BIND, keys.c_str(), action == nullptr ? IGNORE : action, nullptr);
    const std::string alt_keys = "\033" + keys;
    el_set(editor_, EL_BIND, alt_keys.c_str(), with_alt == nullptr ? IGNORE : with_alt, nullptr);
    bound_.insert(keys);
    bound_.insert(alt_keys);
  };
  for (const LetterKey& key : LETTER_KEYS) {
    const char* with_alt = key.by_word != nullptr ? key.by_word : key.action;
    bind(std::string("\033[") + key.letter, key.action, with_alt);
    bind(std::string("\033O") + key.letter, key.action, with_alt);
    for (int modifier = FIRST_MODIFIER; modifier <= LAST_MODIFIER; ++modifier) {
      const bool by_word = key.by_word != nullptr && with_ctrl_or_alt(modifier);
      const char* action = by_word ? key.by_word : key.action;
      bind("\033[1;" + std::to_string(modifier) + key.letter, action, action);
    }
  }
  for (const char letter : FUNCTION_LETTERS) {
    bind(std::string("\033O") + letter, nullptr, nullptr);
    // The Linux console's form
    bind(std::string("\033[[") + static_cast<char>(letter - 'P' + 'A'), nullptr, nullptr);
    for (int modifier = FIRST_MODIFIER; modifier <= LAST_MODIFIER; ++modifier) {
      bind("\033[1;" + std::to_string(modifier) + letter, nullptr, nullptr);
    }
  }
  bind("\033[[E", nullptr, nullptr);  // F5 on the Linux console
  for (const TildeKey& key : TILDE_KEYS) {
    const std::string start = "\033[" + std::to_string(key.number);
    bind(start + '~', key.action, key.action);
    for (int modifier = FIRST_MODIFIER; modifier <= LAST_MODIFIER; ++modifier) {
      bind(start + ';' + std::to_string(modifier) + '~', key.action, key.action);
    }
  }
  // ESC on its own (a person pressing Esc, or Alt sent as ESC) would take the key after it with it;
  // a character that can be part of a number is typed all the same, so that nothing typed is lost
  // from a number.
  for (const char c : std::string_view("0123456789+-.,eE")) {
    const char keys[] = {'\033', c, '\0'};
    el_set(editor_, EL_BIND, keys, INSERT_KEY, nullptr);
  }
  el_set(editor_, EL_BIND, "^U", "vi-kill-line-prev", nullptr);
  el_set(editor_, EL_BIND, "^W", "ed-delete-prev-word", nullptr);
}

LineEditor::~LineEditor() {
  if (editor_ != nullptr) {
    el_end(editor_);
  }
  if (history_ != nullptr) {
    history_end(history_);
  }
  for (FILE* file : {input_, output_, quiet_}) {
    if (file != nullptr) {
      std::fclose(file);
    }
  }
}

LineEnd LineEditor::read(std::string_view prompt, std::string& line) {
  prompt_.assign(prompt);
  take_continued();  // a stop before the prompt is drawn needs no second drawing
  int count = 0;
  const wchar_t* typed = el_wgets(editor_, &count);
  line.clear();
  if (typed == nullptr || count <= 0) {
    return LineEnd::Nothing;
  }
  std::wstring_view text(typed, static_cast<std::size_t>(count));
  const bool ended = text.ends_with(L'\n');
  if (ended) {
    text.remove_suffix(1);
    // A pasted CR LF is one line end, as it is piped in: the LF is not an empty line.
    if (last_key_ == L'\r') {
      keys_.take_waiting('\n');
    }
  }
  // Back to the bytes typed, each stand-in as its byte.
  std::mbstate_t state{};
  for (const wchar_t character : text) {
    if (line.size() > MAX_LINE_LENGTH) {
      break;
    }
    char bytes[MB_LEN_MAX];
    const std::size_t size = character >= BYTE_STAND_IN + 0x80 && character <= BYTE_STAND_IN + 0xff
                                 ? (bytes[0] = static_cast<char>(character - BYTE_STAND_IN), 1)
                                 : std::wcrtomb(bytes, character, &state);
    if (size == static_cast<std::size_t>(-1)) {
      line += '?';  // no character of the locale; not one of ours either, and never a digit
      state = {};
    } else {
      line.append(bytes, size);
    }
  }
  if (line.size() > MAX_LINE_LENGTH + 1) {
    line.resize(MAX_LINE_LENGTH + 1);
  }
  return ended ? LineEnd::Newline : LineEnd::EndOfInput;
}

void LineEditor::remember(const std::string& line) {
  // A line with a byte that is no character of the locale would come back without it.
  if (line.find_first_not_of(" \t") != std::string::npos && line.size() <= MAX_LINE_LENGTH &&
      std::mbstowcs(nullptr, line.c_str(), 0) != static_cast<std::size_t>(-1)) {
    HistEvent event;
    history(history_, &event, H_ENTER, line.c_str());
  }
}

char* LineEditor::prompt_of(EditLine* editor) {
  return editor_of(editor).prompt_.data();
}

unsigned char LineEditor::ignore_key(EditLine*, int) {
  return CC_NORM;
}

unsigned char LineEditor::insert_key(EditLine* editor, int key) {
  if (editor_of(editor).is_full(static_cast<wchar_t>(key))) {
    return CC_NORM;
  }
  const char text[] = {static_cast<char>(key), '\0'};
  el_insertstr(editor, text);
  return CC_REFRESH;
}

// The editor's read of one key. It waits here rather than in read, so that after `fg` and after a
// change of the window's size the prompt and the line are drawn again before the next key; the
// signal handlers only note those. Bytes the Console took from the terminal and did not use (a key
// typed ahead at the question) come first. One byte is read at a time: what follows the line end
// belongs to the next read of the Console, at the question or at the next prompt.
int LineEditor::read_key(EditLine* editor, wchar_t* key) {
  LineEditor& self = editor_of(editor);
  while (self.decoded_.empty()) {
    int byte = -1;
    if (self.keys_.has_bytes()) {
      byte = self.keys_.next_byte();
    } else {
      const Wait waited = wait_for_input(self.input_fd_);
      if (waited != Wait::Input) {
        self.draw_again(waited == Wait::Continued);
        continue;
      }
      char got_byte = 0;
      const ssize_t got = ::read(self.input_fd_, &got_byte, 1);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
        *key = L'\0';
        return got == 0 ? 0 : -1;
      }
      if (got != 1) {
        continue;
      }
      byte = static_cast<unsigned char>(got_byte);
    }
    self.take_byte(static_cast<char>(byte));
  }
  *key = self.decoded_.front();
  self.decoded_.erase(self.decoded_.begin());
  self.last_key_ = *key;
  if (!self.follow_sequence(*key) && self.is_full(*key)) {
    return read_key(editor, key);  // not typed: the line would be taller than the window
  }
  return 1;
}

// Whether `key` is part of a sequence that a key sends (ESC [ ... final, ESC O letter), whose
// printable characters type nothing.
bool LineEditor::follow_sequence(wchar_t key) {
  const Sequence was = sequence_;
  switch (was) {
    case Sequence::None:
      break;
    case Sequence::Escape:  // ESC ESC and a sequence: Alt with the key, as rxvt sends it
      sequence_ = key == L'['      ? Sequence::Parameters
                  : key == L'O'    ? Sequence::Letter
                  : key == L'\033' ? Sequence::Escape
                                   : Sequence::None;
      return sequence_ != Sequence::None;
    case Sequence::Parameters:
      if (key < 0x40 || key > 0x7e) {
        return true;  // parameters and intermediates
      }
      sequence_ = Sequence::None;
      return true;
    case Sequence::Letter:
      sequence_ = Sequence::None;
      return true;
  }
  if (key == L'\033') {
    sequence_ = Sequence::Escape;
    return true;
  }
  return false;
}

// Whether a printable `key` would make the line take more cells than the longest line the program
// takes, and one more: the window holds that much (see usable), never a taller line, and a line
// that long is refused whatever follows, as it is piped in.
bool LineEditor::is_full(wchar_t key) const {
  if (!std::iswprint(static_cast<wint_t>(key))) {
    return false;
  }
  const LineInfoW* line = el_wline(editor_);
  std::size_t cells = static_cast<std::size_t>(std::max(1, wcwidth(key)));
  for (const wchar_t* c = line->buffer; c < line->lastchar; ++c) {
    const int width = wcwidth(*c);
    cells += width > 0 ? static_cast<std::size_t>(width) : 2;  // ^X, or libedit's \U+XXXX
  }
  return cells > MAX_LINE_LENGTH + 1;
}

// A key's sequence (ESC [ parameters and a final byte, ESC [ [ and a letter, ESC O and a letter,
// each perhaps behind a further ESC for Alt) is held until it is whole; libedit, given one it has
// no binding for, would drop its start and insert the rest, so such a key does nothing instead.
// Any other byte, ESC with a key that sends no sequence, and bytes that turn out to be no
// sequence go on as they came.
void LineEditor::take_byte(char byte) {
  if (sequence_bytes_.empty() && byte != '\033') {
    decode(byte);
    return;
  }
  sequence_bytes_ += byte;
  const std::string_view held = sequence_bytes_;
  const std::size_t start = held.starts_with("\033\033") ? 2 : 1;  // behind the ESC of Alt
  if (held.size() <= start) {
    return;  // ESC, or ESC ESC: what follows decides
  }
  const char kind = held[start];
  const std::string_view rest = held.substr(start + 1);
  bool whole = false;
  bool sequence = true;  // false: the bytes are no key's sequence, and go on as they came
  if (kind == '[' && rest.starts_with('[')) {
    whole = rest.size() == 2;  // the Linux console's function keys
  } else if (kind == '[') {
    const char last = rest.empty() ? '0' : rest.back();
    whole = last >= 0x40 && last <= 0x7e;
    sequence = whole || (last >= 0x20 && last <= 0x3f);  // parameters and intermediates
  } else if (kind == 'O') {
    whole = rest.size() == 1;
  } else {
    sequence = false;  // ESC and a key that sends no sequence: Alt with it, or Esc and it
  }
  if (sequence && !whole && held.size() < MAX_SEQUENCE) {
    return;
  }
  const std::string bytes = std::move(sequence_bytes_);
  sequence_bytes_.clear();
  if (!whole || bound_.count(bytes) != 0) {
    for (const char c : bytes) {
      decode(c);
    }
  }
}

// The bytes of a character of the locale make its wide character; a byte that is no part of one
// (any byte above 127 in the C locale, a stray or cut one in UTF-8) is kept as a stand-in that
// comes back as the same byte, so that the line holds every byte typed and is refused as it would
// be piped in, never taken as a number without the byte. A NUL is dropped, as libedit's own read
// drops it.
void LineEditor::decode(char byte) {
  pending_ += byte;
  while (!pending_.empty()) {
    std::mbstate_t state{};
    wchar_t character = 0;
    const std::size_t used = std::mbrtowc(&character, pending_.data(), pending_.size(), &state);
    if (used == static_cast<std::size_t>(-2) && pending_.size() < MB_LEN_MAX) {
      return;  // the rest of the character is still to come
    }
    if (used == 0) {
      pending_.erase(0, 1);
    } else if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
      decoded_.push_back(
          static_cast<wchar_t>(BYTE_STAND_IN + static_cast<unsigned char>(pending_[0])));
      pending_.erase(0, 1);
    } else {
      decoded_.push_back(character);
      pending_.erase(0, used);
    }
  }
}

// After `fg` the shell's lines stand below the line being typed: the prompt and the line start
// afresh on a line of their own. After a change of width the terminal has wrapped the rows of the
// line anew, as terminals today do, keeping the cursor at its place in the text: the prompt then
// starts as many rows up as the text before the cursor fills at the new width, and from there
// the old rows are erased before the line is drawn again at the new width.
void LineEditor::draw_again(bool continued) {
  if (continued) {
    follow_window();
    std::fputs(fresh_line(output_fd_).c_str(), output_);
  } else {
    int old_width = 0;
    el_get(editor_, EL_GETTC, "co", &old_width);
    const std::size_t before = cells_before_cursor(static_cast<std::size_t>(old_width));
    if (!follow_window()) {
      return;
    }
    int width = 0;
    const bool width_known = el_get(editor_, EL_GETTC, "co", &width) == 0 && width > 0;
    const std::string up = capability("up");
    const std::string clear_below = capability("cd");
    if (!width_known || up.empty() || clear_below.empty()) {
      std::fputs(fresh_line(output_fd_).c_str(), output_);  // no way up: below the old rows
    } else {
      std::fputc('\r', output_);
      for (std::size_t rows = before / static_cast<std::size_t>(width); rows > 0; --rows) {
        std::fputs(up.c_str(), output_);
      }
      std::fputs(clear_below.c_str(), output_);
    }
  }
  el_set(editor_, EL_REFRESH);
}

// Tells the editor the window's size, within the bounds of its display; false if that is what it
// knew already.
bool LineEditor::follow_window() {
  const winsize window = window_of(input_fd_);
  int columns = 0;
  int rows = 0;
  el_get(editor_, EL_GETTC, "co", &columns);
  el_get(editor_, EL_GETTC, "li", &rows);
  const int new_columns = window.ws_col == 0 ? columns : std::min<int>(window.ws_col, MAX_COLUMNS);
  const int new_rows = window.ws_row == 0 ? rows : std::min<int>(window.ws_row, MAX_ROWS);
  if (new_columns == columns && new_rows == rows) {
    return false;
  }
  el_set(editor_, EL_SETTC, "co", std::to_string(new_columns).c_str(), nullptr);
  el_set(editor_, EL_SETTC, "li", std::to_string(new_rows).c_str(), nullptr);
  return true;
}

// How many cells of the screen the prompt and the line up to the cursor take, as the editor lays
// them out in rows of `width`: a control character shows as ^X, a tab runs to the next multiple of
// 8 within its row.
std::size_t LineEditor::cells_before_cursor(std::size_t width) const {
  const LineInfo* line = el_line(editor_);
  std::size_t cells = prompt_.size();
  for (const char* c = line->buffer; c < line->cursor; ++c) {
    if (*c == '\t') {
      do {
        ++cells;
      } while (width > 0 && cells % width % 8 != 0);
    } else if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) {
      cells += 2;
    } else {
      ++cells;
    }
  }
  return cells;
}

std::string LineEditor::capability(const char* name) const {
  char* text = nullptr;
  if (el_get(editor_, EL_GETTC, name, &text, nullptr) != 0 || text == nullptr) {
    return "";
  }
  return without_padding(text);
}

}  // namespace cubic::detail
