#include <histedit.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/terminal/terminal.hpp"
#include "console/terminal/text_forms.hpp"

namespace cubic {

// ---- Terminal state -----------------------------------------------------------------------------
// The settings the terminal had when the program started are kept here, outside any Console,
// because the signal handlers and the exit handler must be able to put them back.

namespace {

int g_terminal_fd = -1;
termios g_saved_settings{};
volatile std::sig_atomic_t g_settings_saved = 0;
// For the signal handlers: where the output goes, whether that is a terminal, and whether what
// has been written so far leaves the cursor within a line.
int g_output_fd = STDOUT_FILENO;
volatile std::sig_atomic_t g_output_is_terminal = 0;
volatile std::sig_atomic_t g_output_mid_line = 0;

// Safe to call any number of times, and from a signal handler (tcsetattr is async-signal-safe).
void restore_terminal() {
  if (g_settings_saved != 0) {
    tcsetattr(g_terminal_fd, TCSANOW, &g_saved_settings);
  }
}

// Ctrl-C, Ctrl-\, SIGTERM and SIGHUP: put the terminal back and end with 128 + the signal number.
// Output still gathered is dropped; the line is ended so that the shell's prompt starts afresh,
// but only if the terminal takes the byte at once: output stopped with Ctrl-S, or a write of ours
// blocked on a full terminal, would otherwise hold the program here for good.
extern "C" void end_on_signal(int signal_number) {
  restore_terminal();
  if (g_output_is_terminal != 0 && g_output_mid_line != 0) {
    pollfd output{g_output_fd, POLLOUT, 0};
    if (poll(&output, 1, 0) == 1 && (output.revents & POLLOUT) != 0) {
      [[maybe_unused]] const auto written = write(g_output_fd, "\n", 1);
    }
  }
  _exit(128 + signal_number);
}

// Ctrl-Z: the shell gets the terminal back as it was found, and on `fg` the program finds it again
// in the mode it was in (keys one at a time, or the line editor's), writing nothing. Everything
// called here is async-signal-safe.
extern "C" void suspend_on_signal(int signal_number) {
  const int saved_errno = errno;
  termios current{};
  const bool known = g_settings_saved != 0 && tcgetattr(g_terminal_fd, &current) == 0;
  restore_terminal();

  // Stop the way the default action would: the signal is raised again with that action and
  // unblocked (it is blocked while its handler runs), which stops the process here.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction ours {};
  sigaction(signal_number, &default_action, &ours);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);

  // Continued (or not stopped at all: a process group without a shell that could continue it
  // ignores Ctrl-Z).
  sigprocmask(SIG_BLOCK, &just_this, nullptr);
  sigaction(signal_number, &ours, nullptr);
  if (known) {
    tcsetattr(g_terminal_fd, TCSANOW, &current);
  }
  errno = saved_errno;
}

void install_handlers_once() {
  static bool installed = false;
  if (installed) {
    return;
  }
  installed = true;
  std::atexit(restore_terminal);
  struct sigaction action {};
  action.sa_handler = end_on_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    sigaction(signal_number, &action, nullptr);
  }
  // A read or write under way when Ctrl-Z came simply goes on after `fg`: the editor reads
  // through its own loop, which would take a failed read as the end of the input.
  struct sigaction suspend {};
  suspend.sa_handler = suspend_on_signal;
  suspend.sa_flags = SA_RESTART;
  sigemptyset(&suspend.sa_mask);
  sigaction(SIGTSTP, &suspend, nullptr);
  // A reader that went away shows as a failed write (EPIPE), reported like any other.
  std::signal(SIGPIPE, SIG_IGN);
}

// One key at a time: the terminal hands over each byte as it arrives and shows nothing.
void enter_key_mode() {
  termios keys = g_saved_settings;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // no line assembly: no Enter needed
  keys.c_lflag &= ~static_cast<tcflag_t>(ECHO);    // the key is not shown
  keys.c_cc[VMIN] = 1;                             // read blocks until one byte has arrived,
  keys.c_cc[VTIME] = 0;                            // with no timer
  // ISIG stays on, so Ctrl-C, Ctrl-\ and Ctrl-Z still raise their signals, whose handlers restore
  // the terminal. Output processing is untouched, so a line end still returns the carriage.
  tcsetattr(g_terminal_fd, TCSANOW, &keys);
}

[[noreturn]] void fail_output(int error) {
  restore_terminal();
  const char* reason = std::strerror(error);
  const char prefix[] = "cubic: cannot write the output: ";
  [[maybe_unused]] auto written = write(STDERR_FILENO, prefix, sizeof prefix - 1);
  written = write(STDERR_FILENO, reason, std::strlen(reason));
  written = write(STDERR_FILENO, "\n", 1);
  _exit(EXIT_FAILURE);
}

constexpr char ESCAPE = '\x1b';

}  // namespace

// ---- Line editing -------------------------------------------------------------------------------
// libedit's editor in emacs mode on the program's own descriptors, with a history that lives only
// as long as the program: no history file and no ~/.editrc are read or written, so every run
// behaves the same.

namespace detail {

class LineEditor {
 public:
  LineEditor(int input_fd, int output_fd)
      : input_(fdopen(dup(input_fd), "r")), output_(fdopen(dup(output_fd), "w")) {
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
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;
  ~LineEditor() {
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

  bool ready() const { return ready_; }

  // Shows the prompt and lets the line be typed and edited; gives the line without its line end,
  // cut to one byte more than a line may have.
  Console::LineEnd read(std::string_view prompt, std::string& line) {
    prompt_.assign(prompt);
    // Without libedit's signal handlers nothing tells it of a change of the window's width; it
    // looks again for each line.
    el_resize(editor_);
    int count = 0;
    const char* typed = el_gets(editor_, &count);
    line.clear();
    if (typed == nullptr || count <= 0) {
      return Console::LineEnd::Nothing;
    }
    std::string_view text(typed, static_cast<std::size_t>(count));
    const bool ended = text.ends_with('\n');
    if (ended) {
      text.remove_suffix(1);
    }
    line.assign(text.substr(0, MAX_LINE_LENGTH + 1));
    return ended ? Console::LineEnd::Newline : Console::LineEnd::EndOfInput;
  }

  // Keeps a line for recall with the up arrow. Over-long lines are left out, so that the history
  // stays small whatever is pasted.
  void remember(const std::string& line) {
    if (line.find_first_not_of(" \t") != std::string::npos && line.size() <= MAX_LINE_LENGTH) {
      HistEvent event;
      history(history_, &event, H_ENTER, line.c_str());
    }
  }

 private:
  static constexpr int HISTORY_LINES = 100;

  static char* prompt_of(EditLine* editor) {
    void* data = nullptr;
    el_get(editor, EL_CLIENTDATA, &data);
    return static_cast<LineEditor*>(data)->prompt_.data();
  }

  FILE* input_;
  FILE* output_;
  EditLine* editor_ = nullptr;
  History* history_ = nullptr;
  std::string prompt_;
  bool ready_ = false;
};

}  // namespace detail

// ---- Console ------------------------------------------------------------------------------------

Console::Console(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd), input_is_terminal_(isatty(input_fd) == 1) {
  install_handlers_once();
  g_output_fd = output_fd;
  g_output_is_terminal = isatty(output_fd) == 1 ? 1 : 0;
  if (input_is_terminal_ && g_settings_saved == 0 && tcgetattr(input_fd, &g_saved_settings) == 0) {
    g_terminal_fd = input_fd;
    g_settings_saved = 1;
  }
  // The settings are saved before the editor starts, so that they are the ones the program found.
  // Without a terminal to draw on, the editor would show the typed line to a file or a pipe
  // instead of the person: then the terminal's own line mode reads the line, as it always has.
  if (input_is_terminal_ && g_output_is_terminal != 0) {
    editor_ = std::make_unique<detail::LineEditor>(input_fd, output_fd);
    if (!editor_->ready()) {
      editor_.reset();
    }
  }
}

Console::~Console() {
  flush();
}

void Console::write_text(std::string_view text, Separator separator) {
  if (!text.empty()) {  // the empty text of an empty line adds only its line end
    put(text);
  }
  column_ += text.size();
  apply(separator);
}

void Console::write_number(Real value, Separator separator) {
  write_text(detail::format_number(value), separator);
}

void Console::apply(Separator separator) {
  switch (separator) {
    case Separator::Adjacent:
      break;
    case Separator::NextZone: {
      const std::size_t next = (column_ / ZONE_WIDTH + 1) * ZONE_WIDTH;
      static constexpr char SPACES[ZONE_WIDTH] = {' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                  ' ', ' ', ' ', ' ', ' ', ' ', ' '};
      put(std::string_view(SPACES, next - column_));  // at most a zone's width
      column_ = next;
      break;
    }
    case Separator::EndLine:
      if (pending_size_ == pending_.size()) {
        flush();
      }
      pending_[pending_size_++] = '\n';
      column_ = 0;
      break;
  }
}

void Console::put(std::string_view bytes) {
  if (bytes.size() > pending_.size() - pending_size_) {
    flush();
    if (bytes.size() > pending_.size()) {
      write_out(bytes);
      return;
    }
  }
  std::memcpy(pending_.data() + pending_size_, bytes.data(), bytes.size());
  pending_size_ += bytes.size();
}

void Console::flush() {
  write_out(std::string_view(pending_.data(), pending_size_));
  pending_size_ = 0;
}

void Console::write_out(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(output_fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail_output(errno);
    }
    if (written > 0) {
      // Kept up to date after every write, for a signal that comes in the middle of the output.
      g_output_mid_line = data[written - 1] != '\n' ? 1 : 0;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

int Console::next_byte() {
  if (input_.begin == input_.end) {
    if (input_.ended) {
      return -1;
    }
    // About to wait for input: what was written so far must be on the screen first. While more
    // input is already at hand the output keeps gathering, so a piped session writes in large
    // blocks rather than once a prompt.
    flush();
    ssize_t got = 0;
    do {
      got = read(input_fd_, input_.bytes.data(), input_.bytes.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      // End of input, or an input that cannot be read any more (a terminal that hung up).
      input_.ended = true;
      return -1;
    }
    input_.begin = 0;
    input_.end = static_cast<std::size_t>(got);
  }
  return static_cast<unsigned char>(input_.bytes[input_.begin++]);
}

// Takes one line into `line`, without its line end (a carriage return before it included). Keeps
// one byte more than a line may have, so that an over-long line is still known as such, and drops
// the rest: memory stays bounded whatever arrives.
Console::LineEnd Console::take_line(std::string& line) {
  line.clear();
  bool cut = false;  // bytes were dropped, so the last byte kept is not the line's last
  LineEnd ending = LineEnd::Nothing;
  for (bool any = false;; any = true) {
    const int byte = next_byte();
    if (byte < 0) {
      ending = any ? LineEnd::EndOfInput : LineEnd::Nothing;
      break;
    }
    if (byte == '\n') {
      ending = LineEnd::Newline;
      break;
    }
    if (line.size() <= detail::MAX_LINE_LENGTH) {
      line += static_cast<char>(byte);
    } else {
      cut = true;
    }
  }
  // The carriage return of a CRLF line end goes before the length is judged, so that a line of
  // exactly the limit is taken whichever line end it has.
  if (!cut && !line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return ending;
}

void Console::skip_rest_of_line() {
  int byte = 0;
  do {
    byte = next_byte();
  } while (byte >= 0 && byte != '\n');
}

void Console::echo_line(std::string_view line) {
  const bool cut = line.size() > detail::MAX_LINE_LENGTH;
  const std::string_view shown = cut ? line.substr(0, detail::MAX_LINE_LENGTH) : line;
  // Most lines are printable already and go out as they are.
  const bool plain = std::all_of(shown.begin(), shown.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
  });
  const Separator after = cut ? Separator::Adjacent : Separator::EndLine;
  if (plain) {
    write_text(shown, after);
  } else {
    write_text(detail::printable(shown), after);
  }
  if (cut) {
    write_text("...", Separator::EndLine);
  }
}

void Console::read_numbers(std::string_view prompt, std::span<Real* const> destinations) {
  if (input_is_terminal_) {
    input_.begin = input_.end;  // keys typed at the question are not part of the line
  } else if (key_line_open_) {
    skip_rest_of_line();  // "yes" answers with its y; the rest of that line is not a coefficient
                          // line
  }
  key_line_open_ = false;

  std::array<Real, 16> values;  // written whole by a good line before it is read
  const std::span<Real> wanted(values.data(), std::min(destinations.size(), values.size()));
  std::string line;
  for (;;) {
    LineEnd ending = LineEnd::Nothing;
    if (editor_) {
      ending = edit_line(prompt, line);
    } else {
      write_text(prompt, Separator::Adjacent);
      ending = take_line(line);
    }
    if (ending == LineEnd::Nothing) {
      end_program();
    }
    if (!input_is_terminal_) {
      echo_line(line);
    } else if (ending == LineEnd::Newline) {
      column_ = 0;  // the echo of Enter (the terminal's or the editor's) ended the line
    } else {
      apply(Separator::EndLine);  // ended by Ctrl-D, which the terminal does not echo
    }
    const std::string problem = detail::parse_number_line(line, wanted);
    if (problem.empty()) {
      for (std::size_t i = 0; i < wanted.size(); ++i) {
        *destinations[i] = wanted[i];
      }
      return;
    }
    write_text(problem, Separator::EndLine);
  }
}

// The editor draws the prompt itself, so that it can redraw it with the line; what the Console
// gathered before goes out first, and the prompt counts as written for the output position.
Console::LineEnd Console::edit_line(std::string_view prompt, std::string& line) {
  flush();
  column_ += prompt.size();
  g_output_mid_line = 1;
  const LineEnd ending = editor_->read(prompt, line);
  // The editor leaves the terminal in a line mode of its own making; outside the editor the
  // terminal is exactly as it was found.
  restore_terminal();
  if (ending == LineEnd::Newline) {
    g_output_mid_line = 0;
    editor_->remember(line);
  }
  return ending;
}

std::string Console::read_key() {
  int byte = -1;
  if (input_is_terminal_ && input_.begin == input_.end && !input_.ended) {
    // The question goes out before the terminal changes mode, so that by the time keys are read
    // one at a time the screen, and what a signal handler knows of it, is complete.
    flush();
    enter_key_mode();
    byte = next_byte();
    restore_terminal();
  } else {
    byte = next_byte();
  }
  if (input_is_terminal_) {
    if (byte == ESCAPE) {
      input_.begin = input_.end;  // the rest of an arrow's or function key's sequence
    }
    if (byte == g_saved_settings.c_cc[VEOF]) {
      byte = -1;  // Ctrl-D at the question ends the input as it does at the prompt
    }
  } else {
    key_line_open_ = byte != '\n';
  }
  if (byte < 0) {
    end_program();
  }
  return std::string(1, static_cast<char>(byte));
}

void Console::end_program() {
  if (column_ != 0) {
    apply(Separator::EndLine);
  }
  flush();
  restore_terminal();
  std::exit(EXIT_SUCCESS);
}

int text_position(std::string_view text, std::string_view part) {
  const std::size_t at = text.find(part);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace cubic
