#include "tests/terminal_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace cubic::testing {

namespace {

// The terminal description the program sees, fixed so that the line editor's output is the same
// on every machine. vt100 moves the cursor with a handful of sequences that screen_lines knows.
constexpr const char* TERMINAL_TYPE = "vt100";

// The job-control shell, in the child that leads the terminal's session: it starts the program as
// a foreground job in a process group of its own and reports on `report` when the program stops
// ('T'); a byte on `control` then puts it back in the foreground and continues it. A process
// group whose leader has no parent in the session would ignore Ctrl-Z; this one has the shell.
[[noreturn]] void run_shell(int slave, int output, int control, int report) {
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
    setenv("TERM", TERMINAL_TYPE, 1);
    execl(PROGRAM, PROGRAM, static_cast<char*>(nullptr));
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
      written = write(report, "T", 1);
      char go = 0;
      if (read(control, &go, 1) != 1) {
        _exit(126);
      }
      tcsetpgrp(slave, program);
      kill(-program, SIGCONT);
      continue;
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
}

}  // namespace

TerminalSession::TerminalSession(Output output, const std::function<void(int terminal)>& prepare) {
  std::array<char, 128> name{};
  int control[2];
  int report[2];
  int piped[2] = {-1, -1};
  if (openpty(&master_, &slave_, name.data(), nullptr, nullptr) != 0 || pipe(control) != 0 ||
      pipe(report) != 0 || (output == Output::Pipe && pipe(piped) != 0)) {
    std::abort();
  }
  slave_name_ = name.data();
  if (prepare) {
    prepare(slave_);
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
    run_shell(slave_, piped[1], control[0], report[1]);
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

bool TerminalSession::wait_until_writing() {
  // The first field of /proc/PID/syscall is the number of the system call the process is blocked
  // in.
  const std::string path = "/proc/" + std::to_string(program_) + "/syscall";
  for (int tries = 0; tries < 500; ++tries) {
    FILE* file = std::fopen(path.c_str(), "r");
    long number = -1;
    if (file != nullptr) {
      if (std::fscanf(file, "%ld", &number) != 1) {
        number = -1;
      }
      std::fclose(file);
    }
    if (number == SYS_write) {
      return true;
    }
    usleep(10000);
  }
  return false;
}

bool TerminalSession::wait_until_stopped() {
  pollfd polled{from_shell_, POLLIN, 0};
  char stopped = 0;
  return poll(&polled, 1, 10000) == 1 && read(from_shell_, &stopped, 1) == 1 && stopped == 'T';
}

void TerminalSession::resume() {
  [[maybe_unused]] const auto written = write(to_shell_, "f", 1);
}

int TerminalSession::finish() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(shell_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      return -1;
    }
    read_some(20);  // keep the terminal drained so that the program can finish writing
  }
  shell_ = -1;
  while (read_some(50)) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> TerminalSession::screen_lines() const {
  std::vector<std::string> lines(1);
  std::size_t row = 0;
  std::size_t column = 0;
  auto put = [&](char c) {
    std::string& line = lines[row];
    if (line.size() <= column) {
      line.resize(column + 1, ' ');
    }
    line[column++] = c;
  };
  for (std::size_t i = 0; i < screen_.size(); ++i) {
    const char c = screen_[i];
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      if (++row == lines.size()) {
        lines.emplace_back();
      }
    } else if (c == '\b') {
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
      std::string& line = lines[row];
      switch (screen_[end]) {
        case 'C':  // cursor right
          column += n;
          break;
        case 'D':  // cursor left
          column -= std::min(column, n);
          break;
        case 'G':  // cursor to a column, counted from 1
          column = n - 1;
          break;
        case 'K':  // erase to the end of the line
          if (digits.empty() || digits == "0") {
            line.resize(std::min(line.size(), column));
            break;
          }
          [[fallthrough]];
        default:
          for (const char shown : "<ESC" + screen_.substr(i + 1, end - i) + ">") {
            put(shown);
          }
      }
      i = end;
    } else {
      put(c);
    }
  }
  return lines;
}

int TerminalSession::unread_keys() const {
  int count = -1;
  ioctl(slave_, FIONREAD, &count);
  return count;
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
