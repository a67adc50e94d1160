// The line editor's start: libedit set up on the terminal, on a thread whose stack is known and
// only when the heap has room for it, and its end.

#include <histedit.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/line_editor.hpp"
#include "console/terminal_modes.hpp"

namespace cubic::detail {

namespace {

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
  bind_actions();
  // libedit puts the terminal into a line mode with echo when it starts and after each line;
  // without echo there, a key that comes just then is shown once, by the editor, when it reads it.
  // In both of its modes a carriage return stays one, so that a pasted CR LF can be told from
  // two line ends.
  el_set(editor_, EL_SETTY, "-x", "-echo", "-icrnl", nullptr);
  el_set(editor_, EL_SETTY, "-d", "-icrnl", "-inlcr", nullptr);
  enter_mode_between_reads();
  return true;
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

std::string LineEditor::capability(const char* name) const {
  char* text = nullptr;
  if (el_get(editor_, EL_GETTC, name, &text, nullptr) != 0 || text == nullptr) {
    return "";
  }
  return without_padding(text);
}

}  // namespace cubic::detail
