#include "tests/terminal_session.hpp"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace cubic::testing {

namespace {

// The terminal description the program sees by default, fixed so that the line editor's output is
// the same on every machine. vt100 moves the cursor with a handful of sequences that screen_lines
// knows.
// The job-control shell, in the child that leads the terminal's session: it starts the program as
// a foreground job in a process group of its own and reports on `report` when the program stops
// ('T'); a byte on `control` then puts it back in the foreground and continues it. A process
// group whose leader has no parent in the session would ignore Ctrl-Z; this one has the shell.
// Like a shell it writes a line when the job stops, and the job's name when `fg` continues it.
// When the program ends, the shell reports its wait status on `report` ('E' and the status).
constexpr const char* STOPPED_LINE = "\n[1]+  Stopped  cubic\n";
constexpr const char* CONTINUED_LINE = "cubic\n";
[[noreturn]] void run_shell(int slave, int output, int control, int report,
                            const TerminalSession::Setup& setup) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  const pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    std::signal(SIGTTOU, SIG_IGN);  // taking the foreground from the background
    tcsetpgrp(slave, getpid());
    std::signal(SIGTTOU, SIG_DFL);
    dup2(slave, STDIN_FILENO);
    dup2(output >= 0 ? output : slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    close(slave);
    if (output >= 0) {
      close(output);
    }
    close(control);
    close(report);
    std::signal(SIGPIPE, SIG_DFL);  // as a shell starts a command, whatever the test ignores
    setenv("TERM", setup.terminal_type.c_str(), 1);
#ifdef CUBIC_SANITIZED
    // The sanitizer would take the fault signals that the program's own handlers are tested with.
    setenv("ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_sigfpe=0", 1);
#endif
    for (const int signal_number : setup.ignored_signals) {
      std::signal(signal_number, SIG_IGN);
    }
    const rlimit no_core{0, 0};  // a program ended by a fault signal writes no core file here
    setrlimit(RLIMIT_CORE, &no_core);
    if (setup.in_program) {
      setup.in_program();
    }
    std::vector<char*> argv = {const_cast<char*>(PROGRAM)};
    for (const std::string& argument : setup.arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(PROGRAM, argv.data());
    _exit(127);
  }
  setpgid(program, program);  // as in the child: whichever runs first
  std::signal(SIGTTOU, SIG_IGN);
  [[maybe_unused]] auto written = write(report, &program, sizeof program);
  for (;;) {
    int status = 0;
    if (waitpid(program, &status, WUNTRACED) < 0) {
      _exit(126);
    }
    if (WIFSTOPPED(status)) {
      tcsetpgrp(slave, getpgrp());
      written = write(slave, STOPPED_LINE, std::strlen(STOPPED_LINE));
      written = write(report, "T", 1);
      char go = 0;
      if (read(control, &go, 1) != 1) {
        _exit(126);
      }
      written = write(slave, CONTINUED_LINE, std::strlen(CONTINUED_LINE));
      tcsetpgrp(slave, program);
      kill(-program, SIGCONT);
      continue;
    }
    written = write(report, "E", 1);
    written = write(report, &status, sizeof status);
    _exit(0);
  }
}

}  // namespace

TerminalSession::TerminalSession(Output output, const std::function<void(int terminal)>& prepare)
    : TerminalSession([&] {
        Setup setup;
        setup.output = output;
        setup.prepare = prepare;
        return setup;
      }()) {}

TerminalSession::TerminalSession(const Setup& setup) : window_{setup.columns, setup.rows} {
  std::array<char, 128> name{};
  int control[2];
  int report[2];
  int piped[2] = {-1, -1};
  winsize window{};
  window.ws_col = setup.columns;
  window.ws_row = setup.rows;
  if (openpty(&master_, &slave_, name.data(), nullptr, &window) != 0 || pipe(control) != 0 ||
      pipe(report) != 0 || (setup.output == Output::Pipe && pipe(piped) != 0)) {
    std::abort();
  }
  slave_name_ = name.data();
  if (setup.prepare) {
    setup.prepare(slave_);
  }
  settings_at_start_ = settings();
  shell_ = fork();
  if (shell_ == 0) {
    close(master_);
    close(control[1]);
    close(report[0]);
    if (piped[0] >= 0) {
      close(piped[0]);
    }
    run_shell(slave_, piped[1], control[0], report[1], setup);
  }
  close(control[0]);
  close(report[1]);
  if (piped[1] >= 0) {
    close(piped[1]);
  }
  output_pipe_ = piped[0];
  to_shell_ = control[1];
  from_shell_ = report[0];
  pid_t program = -1;
  if (read(from_shell_, &program, sizeof program) != sizeof program) {
    std::abort();
  }
  program_ = program;
}

TerminalSession::~TerminalSession() {
  if (shell_ > 0) {
    kill(program_, SIGKILL);
    kill(shell_, SIGKILL);
    waitpid(shell_, nullptr, 0);
  }
  for (const int fd : {master_, slave_, to_shell_, from_shell_, output_pipe_}) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

std::string TerminalSession::piped_output() {
  std::string all;
  char chunk[4096];
  for (ssize_t n; output_pipe_ >= 0 && (n = read(output_pipe_, chunk, sizeof chunk)) > 0;) {
    all.append(chunk, static_cast<std::size_t>(n));
  }
  return all;
}

void TerminalSession::close_piped_output() {
  if (output_pipe_ >= 0) {
    close(output_pipe_);
    output_pipe_ = -1;
  }
}

void TerminalSession::type(std::string_view keys) {
  [[maybe_unused]] const auto written = write(master_, keys.data(), keys.size());
}

bool TerminalSession::read_some(int milliseconds) {
  pollfd polled{master_, POLLIN, 0};
  if (poll(&polled, 1, milliseconds) <= 0) {
    return false;
  }
  char chunk[4096];
  const ssize_t n = read(master_, chunk, sizeof chunk);
  if (n <= 0) {
    return false;  // the program has ended and closed the terminal
  }
  screen_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

bool TerminalSession::wait_for(std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const std::size_t at = screen_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    read_some(100);
  }
}

int TerminalSession::wait_for_one_of(const std::vector<std::string>& texts) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    int first = -1;
    std::size_t first_at = std::string::npos;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::size_t at = screen_.find(texts[i], seen_);
      if (at < first_at) {
        first = static_cast<int>(i);
        first_at = at;
      }
    }
    if (first >= 0) {
      seen_ = first_at + texts[static_cast<std::size_t>(first)].size();
      return first;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return -1;
    }
    read_some(100);
  }
}

bool TerminalSession::wait_for_last_line(std::string_view line) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (screen_lines().back() != line) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    read_some(100);
  }
  seen_ = screen_.size();
  return true;
}

bool TerminalSession::wait_for_last_lines(const std::vector<std::string>& lines) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (last_screen_lines(lines.size()) != lines) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    read_some(100);
  }
  seen_ = screen_.size();
  return true;
}

std::string TerminalSession::arrived() {
  while (read_some(0)) {
  }
  std::string fresh = screen_.substr(seen_);
  seen_ = screen_.size();
  return fresh;
}

std::string TerminalSession::settle(int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    read_some(20);
  }
  std::string fresh = screen_.substr(seen_);
  seen_ = screen_.size();
  return fresh;
}

bool TerminalSession::wait_for_key_mode() {
  for (int tries = 0; tries < 1000; ++tries) {
    termios now{};
    tcgetattr(slave_, &now);
    if ((now.c_lflag & ICANON) == 0) {
      return true;
    }
    usleep(10000);
  }
  return false;
}

bool TerminalSession::wait_for_settings(const std::string& expected) {
  for (int tries = 0; tries < 500; ++tries) {
    if (settings() == expected) {
      return true;
    }
    usleep(10000);
  }
  return false;
}

void TerminalSession::send_signal(int signal_number) {
  kill(program_, signal_number);
}

namespace {

// The number of the system call that the process `pid` is blocked in, and its first argument, as
// the first two fields of /proc/PID/syscall give them; -1 when it runs or is gone.
long blocked_in(int pid, unsigned long& first_argument) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  FILE* file = std::fopen(path.c_str(), "r");
  long number = -1;
  if (file != nullptr) {
    if (std::fscanf(file, "%ld %lx", &number, &first_argument) != 2) {
      number = -1;
    }
    std::fclose(file);
  }
  return number;
}

}  // namespace

bool TerminalSession::wait_until_waiting_for_input() {
  for (int tries = 0; tries < 1000; ++tries) {
    unsigned long fd = 0;
    const long number = blocked_in(program_, fd);
    if (number == SYS_ppoll || (number == SYS_read && fd == STDIN_FILENO)) {
      return true;
    }
    usleep(10000);
  }
  return false;
}

bool TerminalSession::wait_until_writing() {
  for (int tries = 0; tries < 1000; ++tries) {
    unsigned long fd = 0;
    const long number = blocked_in(program_, fd);
    // At a terminal the program waits for keys in ppoll (and read); poll is its wait for room to
    // write on a descriptor left non-blocking.
    if (number == SYS_write || number == SYS_poll) {
      return true;
    }
    usleep(10000);
  }
  return false;
}

long TerminalSession::read_calls() const {
  const std::string path = "/proc/" + std::to_string(program_) + "/io";
  FILE* file = std::fopen(path.c_str(), "r");
  long calls = -1;
  if (file != nullptr) {
    char name[32];
    long value = 0;
    while (std::fscanf(file, "%31[^:]: %ld\n", name, &value) == 2) {
      if (std::string(name) == "syscr") {
        calls = value;
      }
    }
    std::fclose(file);
  }
  return calls;
}

bool TerminalSession::wait_for_reads_after(long before) {
  for (int tries = 0; tries < 1000 && read_calls() <= before; ++tries) {
    usleep(10000);
  }
  return read_calls() > before && wait_until_waiting_for_input();
}

bool TerminalSession::wait_until_stopped() {
  pollfd polled{from_shell_, POLLIN, 0};
  char stopped = 0;
  return poll(&polled, 1, 10000) == 1 && read(from_shell_, &stopped, 1) == 1 && stopped == 'T';
}

void TerminalSession::resume() {
  [[maybe_unused]] const auto written = write(to_shell_, "f", 1);
}

void TerminalSession::resize(unsigned short columns, unsigned short rows) {
  read_some(0);  // what the program wrote before is wrapped at the old width
  winsize window{};
  window.ws_col = columns;
  window.ws_row = rows;
  ioctl(master_, TIOCSWINSZ, &window);
  resizes_.emplace_back(screen_.size(), Window{columns, rows});
}

int TerminalSession::finish() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int shell_status = 0;
  while (waitpid(shell_, &shell_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      return -1;
    }
    read_some(20);  // keep the terminal drained so that the program can finish writing
  }
  shell_ = -1;
  while (read_some(50)) {
  }
  // The shell's reports, stops and then the end, are all in the pipe by now.
  std::string reports;
  char chunk[64];
  for (ssize_t n; (n = read(from_shell_, chunk, sizeof chunk)) > 0;) {
    reports.append(chunk, static_cast<std::size_t>(n));
  }
  int status = 0;
  if (reports.size() < 1 + sizeof status || reports[reports.size() - 1 - sizeof status] != 'E') {
    return -1;
  }
  std::memcpy(&status, reports.data() + reports.size() - sizeof status, sizeof status);
  ending_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

long TerminalSession::peak_memory_kib() const {
  return testing::peak_memory_kib(program_);
}

namespace {

// The screen as rows of cells, `width` cells wide (0: without bound), with the cursor. A cell
// holds the bytes of one character; a wide character takes two, the second of them empty.
struct Screen {
  using Row = std::vector<std::string>;
  std::size_t width;
  std::size_t height;  // the rows in view: the last ones
  std::vector<Row> rows = {Row()};
  std::vector<bool> wrapped = {false};  // the row goes on in the next one (automatic margins)
  std::size_t row = 0;
  std::size_t column = 0;  // equal to the width after the last cell is written: the wrap is due

  void add_row() {
    rows.emplace_back();
    wrapped.push_back(false);
  }

  void next_row() {
    wrapped[row] = true;
    column = 0;
    if (++row == rows.size()) {
      add_row();
    }
  }

  // Writes a character of `cells` cells (0 for one that combines with the one before).
  void put(const std::string& character, std::size_t cells) {
    Row& line = rows[row];
    if (cells == 0) {
      if (column > 0 && column <= line.size()) {
        line[column - 1] += character;
      }
      return;
    }
    if (width > 0 && column + cells > width) {
      next_row();
    }
    Row& now = rows[row];
    if (now.size() < column + cells) {
      now.resize(column + cells, " ");
    }
    // A wide character partly overwritten leaves a blank where its other half was.
    if (now[column].empty() && column > 0) {
      now[column - 1] = " ";
    }
    if (column + cells < now.size() && now[column + cells].empty()) {
      now[column + cells] = " ";
    }
    now[column] = character;
    if (cells == 2) {
      now[column + 1].clear();
    }
    column += cells;
  }

  void line_feed() {
    if (++row == rows.size()) {
      add_row();
    }
    column = width > 0 ? std::min(column, width - 1) : column;
  }

  // Erases the current row from the cursor on.
  void erase_to_end() { rows[row].resize(std::min(rows[row].size(), column)); }

  // A new width: rows that wrapped are joined and wrapped again, a wide character that does not
  // fit at the end of a row going to the next one, and the cursor keeps its place in the text.
  void rewrap(std::size_t new_width) {
    std::vector<Row> lines;
    std::size_t cursor_line = 0;
    std::size_t cursor_offset = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const bool continued = r > 0 && wrapped[r - 1];
      if (!continued) {
        lines.emplace_back();
      }
      if (r == row) {
        cursor_line = lines.size() - 1;
        cursor_offset = lines.back().size() + column;
      }
      lines.back().insert(lines.back().end(), rows[r].begin(), rows[r].end());
    }
    width = new_width;
    rows.clear();
    wrapped.clear();
    for (std::size_t l = 0; l < lines.size(); ++l) {
      const Row& cells = lines[l];
      add_row();
      std::size_t at = 0;  // the cell of the line that the next one of the row is
      std::size_t filled = 0;
      const auto cursor_here = [&] {
        if (l == cursor_line && at == cursor_offset) {
          row = rows.size() - 1;
          column = filled;
        }
      };
      for (; at < cells.size(); ++at) {
        const std::size_t size = at + 1 < cells.size() && cells[at + 1].empty() ? 2 : 1;
        if (cells[at].empty()) {
          continue;  // the second half of a wide character, placed with the first
        }
        if (filled + size > width) {
          wrapped.back() = true;
          add_row();
          filled = 0;
        }
        cursor_here();
        rows.back().push_back(cells[at]);
        if (size == 2) {
          rows.back().emplace_back();
        }
        filled += size;
      }
      if (l == cursor_line && cursor_offset >= cells.size()) {
        row = rows.size() - 1;
        column = filled + (cursor_offset - cells.size());
        while (column >= width && width > 0) {
          wrapped.back() = true;
          add_row();
          row = rows.size() - 1;
          column -= width;
        }
      }
    }
  }

  // The text of a row, without the spaces at its end.
  static std::string text_of(const Row& cells) {
    std::string text;
    for (const std::string& cell : cells) {
      text += cell;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

// The character of UTF-8 that starts at `at` in `bytes`, and the cells it takes (by the C
// library's wcwidth in C.UTF-8); a byte that starts no whole character is one of its own, in one
// cell.
std::pair<std::string, std::size_t> character_at(const std::string& bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  const std::size_t length = lead < 0xc2   ? 1
                             : lead < 0xe0 ? 2
                             : lead < 0xf0 ? 3
                             : lead < 0xf5 ? 4
                                           : 1;
  if (length == 1 || at + length > bytes.size()) {
    return {bytes.substr(at, 1), 1};
  }
  char32_t code = lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xc0) != 0x80) {
      return {bytes.substr(at, 1), 1};
    }
    code = (code << 6) | (next & 0x3f);
  }
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  const locale_t before = uselocale(utf8);
  const int cells = wcwidth(static_cast<wchar_t>(code));
  uselocale(before);
  return {bytes.substr(at, length), cells < 0 ? 1 : static_cast<std::size_t>(cells)};
}

}  // namespace

std::vector<std::string> TerminalSession::screen_lines() const {
  Screen screen{window_.columns, window_.rows};
  std::size_t next_resize = 0;
  for (std::size_t i = 0; i < screen_.size(); ++i) {
    for (; next_resize < resizes_.size() && resizes_[next_resize].first == i; ++next_resize) {
      screen.height = resizes_[next_resize].second.rows;
      screen.rewrap(resizes_[next_resize].second.columns);
    }
    const char c = screen_[i];
    std::size_t& column = screen.column;
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      screen.line_feed();
    } else if (c == '\b') {
      if (screen.width > 0 && column >= screen.width) {
        column = screen.width - 1;
      }
      column -= column > 0 ? 1 : 0;
    } else if (c == '\0' || c == '\a') {
      // padding and the bell leave the screen as it is
    } else if (c == '\x1b' && i + 1 < screen_.size() && screen_[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < screen_.size() &&
             (std::isdigit(static_cast<unsigned char>(screen_[end])) != 0 || screen_[end] == ';')) {
        ++end;
      }
      if (end == screen_.size()) {
        break;
      }
      const std::string digits = screen_.substr(i + 2, end - i - 2);
      const std::size_t n = digits.empty() ? 1 : std::stoul(digits);
      const std::size_t last = screen.width > 0 ? screen.width - 1 : std::string::npos;
      switch (screen_[end]) {
        case 'H': {  // cursor to a row and column of the rows in view, counted from 1
          const std::size_t semicolon = digits.find(';');
          const std::size_t to_row = digits.empty() ? 1 : std::stoul(digits);
          const std::size_t to_column =
              semicolon == std::string::npos ? 1 : std::stoul(digits.substr(semicolon + 1));
          const std::size_t top = screen.rows.size() > screen.height && screen.height > 0
                                      ? screen.rows.size() - screen.height
                                      : 0;
          screen.row = top + to_row - 1;
          while (screen.rows.size() <= screen.row) {
            screen.add_row();
          }
          column = std::min(to_column - 1, last);
          break;
        }
        case 'A':  // cursor up
          screen.row -= std::min(screen.row, n);
          column = std::min(column, last);
          break;
        case 'C':  // cursor right
          column = std::min(column + n, last);
          break;
        case 'D':  // cursor left
          column = std::min(column, last);
          column -= std::min(column, n);
          break;
        case 'G':  // cursor to a column, counted from 1
          column = std::min(n - 1, last);
          break;
        case 'J':  // erase to the end of the screen
          if (digits.empty() || digits == "0") {
            screen.erase_to_end();
            for (std::size_t r = screen.row; r < screen.rows.size(); ++r) {
              screen.wrapped[r] = false;
              if (r > screen.row) {
                screen.rows[r].clear();
              }
            }
            break;
          }
          [[fallthrough]];
        case 'K':  // erase to the end of the line
          if (screen_[end] == 'K' && (digits.empty() || digits == "0")) {
            screen.erase_to_end();
            break;
          }
          [[fallthrough]];
        default:
          for (const char shown : "<ESC" + screen_.substr(i + 1, end - i) + ">") {
            screen.put(std::string(1, shown), 1);
          }
      }
      i = end;
    } else {
      const auto [character, cells] = character_at(screen_, i);
      screen.put(character, cells);
      i += character.size() - 1;
    }
  }
  std::vector<std::string> lines;
  for (const Screen::Row& row : screen.rows) {
    lines.push_back(Screen::text_of(row));
  }
  // Empty rows below the cursor, left by an erasure, show nothing.
  while (lines.size() > screen.row + 1 && lines.back().empty()) {
    lines.pop_back();
  }
  return lines;
}

std::vector<std::string> TerminalSession::last_screen_lines(std::size_t count) const {
  const std::vector<std::string> lines = screen_lines();
  return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
}

int TerminalSession::unread_keys() const {
  int count = -1;
  ioctl(slave_, FIONREAD, &count);
  return count;
}

std::string TerminalSession::take_unread_keys() {
  termios found{};
  tcgetattr(slave_, &found);
  termios bytes = found;  // every byte as it is, without waiting for a line or for a byte
  bytes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  bytes.c_cc[VMIN] = 0;
  bytes.c_cc[VTIME] = 0;
  tcsetattr(slave_, TCSANOW, &bytes);
  std::string keys;
  char chunk[256];
  for (ssize_t n; (n = read(slave_, chunk, sizeof chunk)) > 0;) {
    keys.append(chunk, static_cast<std::size_t>(n));
  }
  tcsetattr(slave_, TCSANOW, &found);
  return keys;
}

std::string TerminalSession::settings() const {
  const std::string command = "stty -g -F " + slave_name_;
  FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char chunk[512];
  for (std::size_t n; pipe != nullptr && (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    text.append(chunk, n);
  }
  if (pipe != nullptr) {
    pclose(pipe);
  }
  return text;
}

}  // namespace cubic::testing
