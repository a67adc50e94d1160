/*
 * Runs the program under test as a child process, either over three pipes or on a pseudo-terminal.
 * The piped run feeds all input and gathers both output streams in one poll loop, then reports how
 * the child ended. The terminal session appends what the child writes to one growing screen text,
 * and a shared position marks how much of it earlier waits have consumed. That text grows only
 * while a waiting, settling or finishing call is reading.
 */
#include "program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace cubic::testing {

Finished run_piped(std::string_view input) {
  int to_child[2];
  int from_child[2];
  int errors_from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0 || pipe(errors_from_child) != 0) {
    std::abort();
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    dup2(errors_from_child[1], STDERR_FILENO);
    // The copies on 0, 1 and 2 remain. If the child kept the write end of its own input, it would
    // never see end of file.
    for (const int fd : {to_child[0], to_child[1], from_child[0], from_child[1],
                         errors_from_child[0], errors_from_child[1]}) {
      close(fd);
    }
    execl(PROGRAM, PROGRAM, static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit skips the exit handlers and stdio buffers inherited from
    // the parent.
    _exit(127);
  }
  // While the parent held a write end of an output pipe, reading that pipe would never reach end
  // of file.
  close(to_child[0]);
  close(from_child[1]);
  close(errors_from_child[1]);
  // The program may stop reading early (it ends at "n"); that must not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  // A blocking write of a large input could stall against a child that is itself stuck on a full
  // output pipe. Partial writes are resumed from sent.
  fcntl(to_child[1], F_SETFL, O_NONBLOCK);

  Finished finished{{}, {}, -1};
  std::size_t sent = 0;
  int input_fd = to_child[1];
  if (input.empty()) {
    close(input_fd);
    input_fd = -1;
  }
  int output_fd = from_child[0];
  int errors_fd = errors_from_child[0];
  while (output_fd >= 0 || errors_fd >= 0) {
    // poll ignores negative descriptors, so -1 retires a stream without changing the array.
    pollfd fds[3] = {{input_fd, POLLOUT, 0}, {output_fd, POLLIN, 0}, {errors_fd, POLLIN, 0}};
    if (poll(fds, 3, 20000) == 0) {
      kill(pid, SIGKILL);  // a program that hangs ends the test with status 137
      break;
    }
    if (input_fd >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(input_fd, input.data() + sent, input.size() - sent);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      }
      if (n < 0 || sent == input.size()) {
        close(input_fd);
        input_fd = -1;
      }
    }
    char chunk[65536];
    for (auto [fd, text] :
         {std::pair{&output_fd, &finished.output}, std::pair{&errors_fd, &finished.errors}}) {
      const pollfd& polled = fd == &output_fd ? fds[1] : fds[2];
      if (*fd >= 0 && (polled.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t n = read(*fd, chunk, sizeof chunk);
        if (n > 0) {
          text->append(chunk, static_cast<std::size_t>(n));
        } else {
          close(*fd);
          *fd = -1;
        }
      }
    }
  }
  // Input is still open if the outputs ended first or the wait timed out.
  if (input_fd >= 0) {
    close(input_fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal is reported as a shell does: SIGKILL is 9, giving 137.
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return finished;
}

}  // namespace cubic::testing

// ---- A program on a pseudo-terminal -------------------------------------------------------------

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <cstdio>

namespace cubic::testing {

TerminalSession::TerminalSession() {
  std::array<char, 128> name{};
  if (openpty(&master_, &slave_, name.data(), nullptr, nullptr) != 0) {
    std::abort();
  }
  slave_name_ = name.data();
  pid_ = fork();
  if (pid_ == 0) {
    // A session of its own with this terminal as its controlling terminal, so that Ctrl-C at the
    // terminal reaches it as a person's would.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    close(master_);
    close(slave_);
    execl(PROGRAM, PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
}

TerminalSession::~TerminalSession() {
  // finish() sets the pid to -1 once the child is reaped; passing that to kill would signal every
  // process it may reach.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
  close(slave_);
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

// Searches only past seen_, so repeated waits match successive occurrences. With "ab> cd> " on
// screen, two waits for "> " move seen_ to 4, then 8. A timeout leaves seen_ unchanged.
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

// Reads for the whole period even if output stops early, then returns and consumes everything not
// yet seen.
std::string TerminalSession::settle(int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    read_some(20);
  }
  std::string fresh = screen_.substr(seen_);
  seen_ = screen_.size();
  return fresh;
}

// Polls for up to about ten seconds until line buffering is off; before that, the terminal holds
// typed keys back until a line ends.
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

int TerminalSession::finish() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // The pid is kept, so the destructor still kills and reaps the child.
      return -1;
    }
    read_some(20);  // keep the terminal drained so that the program can finish writing
  }
  pid_ = -1;
  // Output can remain in the terminal after exit; read until 50 ms bring nothing more.
  while (read_some(50)) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Returns the one-line form that stty can read back, suited to comparing settings before and
// after; empty if the command cannot be started.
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
