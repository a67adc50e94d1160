#include "console/terminal/line_editor.hpp"

#include <histedit.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cwchar>

#include "console/terminal/number_parse.hpp"

namespace cubic::detail {

namespace {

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

}  // namespace

LineEditor::LineEditor(Input& input, int input_fd, int output_fd)
    : keys_(input),
      input_(fdopen(dup(input_fd), "r")),
      output_fd_(output_fd),
      output_(fopencookie(&output_fd_, "w", {nullptr, write_waiting, nullptr, nullptr})) {
  if (input_ == nullptr || output_ == nullptr) {
    return;
  }
  editor_ = el_init_fd("cubic", input_, output_, stderr, input_fd, output_fd, STDERR_FILENO);
  history_ = history_init();
  if (editor_ == nullptr || history_ == nullptr) {
    return;
  }
  HistEvent event;
  history(history_, &event, H_SETSIZE, HISTORY_LINES);
  history(history_, &event, H_SETUNIQUE, 1);  // the same line twice in a row is kept once
  el_set(editor_, EL_EDITOR, "emacs");
  // libedit's own handlers are left out: they would pass each signal on to the whole process
  // group and redraw from within the handler. The Console's handlers restore the terminal and
  // end or suspend the program whether the editor is reading or not.
  el_set(editor_, EL_SIGNAL, 0);
  el_set(editor_, EL_CLIENTDATA, this);
  el_set(editor_, EL_GETCFN, &LineEditor::read_character);
  el_set(editor_, EL_PROMPT, &LineEditor::prompt_of);
  el_set(editor_, EL_HIST, history, history_);
  // Keys that terminals send in more than one way, bound whatever the terminal description
  // says; Ctrl-U erases up to the cursor, as it does in most line editors.
  for (const char* home : {"\033[H", "\033OH", "\033[1~"}) {
    el_set(editor_, EL_BIND, home, "ed-move-to-beg", nullptr);
  }
  for (const char* end : {"\033[F", "\033OF", "\033[4~"}) {
    el_set(editor_, EL_BIND, end, "ed-move-to-end", nullptr);
  }
  el_set(editor_, EL_BIND, "\033[3~", "ed-delete-next-char", nullptr);
  el_set(editor_, EL_BIND, "^U", "vi-kill-line-prev", nullptr);
  ready_ = true;
}

LineEditor::~LineEditor() {
  if (editor_ != nullptr) {
    el_end(editor_);
  }
  if (history_ != nullptr) {
    history_end(history_);
  }
  for (FILE* file : {input_, output_}) {
    if (file != nullptr) {
      std::fclose(file);
    }
  }
}

LineEnd LineEditor::read(std::string_view prompt, std::string& line) {
  prompt_.assign(prompt);
  // Without libedit's signal handlers nothing tells it of a change of the window's width; it
  // looks again for each line.
  el_resize(editor_);
  int count = 0;
  const char* typed = el_gets(editor_, &count);
  line.clear();
  if (typed == nullptr || count <= 0) {
    return LineEnd::Nothing;
  }
  std::string_view text(typed, static_cast<std::size_t>(count));
  const bool ended = text.ends_with('\n');
  if (ended) {
    text.remove_suffix(1);
  }
  line.assign(text.substr(0, MAX_LINE_LENGTH + 1));
  return ended ? LineEnd::Newline : LineEnd::EndOfInput;
}

void LineEditor::remember(const std::string& line) {
  if (line.find_first_not_of(" \t") != std::string::npos && line.size() <= MAX_LINE_LENGTH) {
    HistEvent event;
    history(history_, &event, H_ENTER, line.c_str());
  }
}

char* LineEditor::prompt_of(EditLine* editor) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  return static_cast<LineEditor*>(data)->prompt_.data();
}

// The editor takes each character through here: first what the Console has taken from the
// terminal and not used yet, then the terminal itself, waited for if it was left non-blocking.
// Bytes become characters as in the editor's own reading: an invalid byte is dropped, and of an
// invalid sequence only its last byte is kept, which may start the next character.
int LineEditor::read_character(EditLine* editor, wchar_t* character) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  Input& keys = static_cast<LineEditor*>(data)->keys_;
  char bytes[MB_LEN_MAX];
  std::size_t count = 0;
  for (;;) {
    const int byte = keys.next_byte();
    if (byte < 0) {
      *character = L'\0';
      return 0;
    }
    bytes[count++] = static_cast<char>(byte);
    for (;;) {
      std::mbstate_t state{};
      const std::size_t used = std::mbrtowc(character, bytes, count, &state);
      if (used == static_cast<std::size_t>(-2)) {  // a character begun: read on
        count = count == sizeof bytes ? 0 : count;
        break;
      }
      if (used != static_cast<std::size_t>(-1)) {
        return 1;
      }
      if (count == 1) {
        count = 0;
        break;
      }
      bytes[0] = bytes[count - 1];
      count = 1;
    }
  }
}

}  // namespace cubic::detail
