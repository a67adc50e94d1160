/*
 * Starts a program with its three standard streams on pipes, feeds it input and gathers what it
 * writes until both output pipes are closed, then reports how it ended. A single poll loop writes
 * and reads by turns, so neither side can block the other on a full pipe. Held input is released
 * by the output gathered so far: its ending decides when more is sent or the input closed. Two
 * probes of /proc serve that step, and both need the child still alive.
 */
#include "tests/piped_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace cubic::testing {

long peak_memory_kib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) {
      // The number is read past its leading blanks and up to the unit: "VmHWM:   3456 kB" gives
      // 3456.
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

namespace {

// Waits until the process `pid` has looked for more input and found none: it is blocked in a read
// of its standard input or, with the input left non-blocking, in poll (the first two fields of
// /proc/PID/syscall are the call's number and its first argument). At most ten seconds.
void wait_until_waiting_for_input(int pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  // Running out of tries returns just as success does, so the caller sends its input either way.
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream syscall(path);
    long number = -1;
    std::string first_argument;
    // For a process that is running rather than blocked the file holds a word, not a number, so
    // the extraction fails and the loop tries again.
    if (syscall >> number >> first_argument &&
        ((number == SYS_read && first_argument == "0x0") || number == SYS_poll)) {
      return;
    }
    usleep(10000);
  }
}

}  // namespace

Finished run_piped(std::string_view first_input, const PipedRun& how) {
  std::string input(first_input);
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
    dup2(how.errors_into_output ? from_child[1] : errors_from_child[1], STDERR_FILENO);
    if (how.nonblocking) {
      fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
      fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    }
    std::signal(SIGPIPE, SIG_DFL);  // as a shell starts a command, whatever this process ignores
    // A write end of its own input left open here would keep the program from ever seeing end of
    // file.
    for (const int fd : {to_child[0], to_child[1], from_child[0], from_child[1],
                         errors_from_child[0], errors_from_child[1]}) {
      close(fd);
    }
    std::vector<char*> command;
    for (const std::string& word : how.wrapper) {
      command.push_back(const_cast<char*>(word.c_str()));
    }
    command.push_back(const_cast<char*>(PROGRAM));
    for (const std::string& argument : how.arguments) {
      command.push_back(const_cast<char*>(argument.c_str()));
    }
    command.push_back(nullptr);
    execvp(command[0], command.data());
    // _exit leaves out the exit handlers and buffered output that the fork copied from the test
    // process.
    _exit(127);
  }
  // The reads below reach end of file only when no write end remains, this process's copies
  // included.
  close(to_child[0]);
  close(from_child[1]);
  close(errors_from_child[1]);
  // The program may stop reading early (it ends at "n"); that must not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  // A blocking write of a long input could stall here while the program stalls on its own full
  // output.
  fcntl(to_child[1], F_SETFL, O_NONBLOCK);

  Finished finished{{}, {}, -1, 0};
  std::size_t sent = 0;
  int input_fd = to_child[1];
  if (input.empty()) {
    close(input_fd);
    input_fd = -1;
  }
  int output_fd = from_child[0];
  int errors_fd = errors_from_child[0];
  while (output_fd >= 0 || errors_fd >= 0) {
    if (input_fd >= 0 && sent == input.size() && !how.hold_input_until.empty() &&
        finished.output.ends_with(how.hold_input_until)) {
      // The size tells whether later_input was already added: the first match appends it, the next
      // one closes the input.
      if (!how.later_input.empty() && input.size() == first_input.size()) {
        wait_until_waiting_for_input(pid);
        input += how.later_input;
      } else {
        // Read before the close, since end of input may let the program exit and its memory
        // figures vanish.
        finished.peak_kib = peak_memory_kib(pid);
        close(input_fd);
        input_fd = -1;
      }
    }
    const short wanted = sent < input.size() ? POLLOUT : 0;  // a held input waits for no room
    // poll skips negative descriptors and clears their revents, so closed streams keep their
    // slots.
    pollfd fds[3] = {{input_fd, wanted, 0}, {output_fd, POLLIN, 0}, {errors_fd, POLLIN, 0}};
    if (poll(fds, 3, 20000) == 0) {
      kill(pid, SIGKILL);  // a program that hangs ends the test with status 137
      break;
    }
    if (input_fd >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(input_fd, input.data() + sent, input.size() - sent);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      }
      if (n < 0 ||
          (sent == input.size() && how.hold_input_until.empty() && how.later_input.empty())) {
        close(input_fd);
        input_fd = -1;
      }
    }

    char chunk[65536];
    for (auto [fd, text] :
         {std::pair{&output_fd, &finished.output}, std::pair{&errors_fd, &finished.errors}}) {
      const pollfd& polled = fd == &output_fd ? fds[1] : fds[2];
      if (*fd >= 0 && (polled.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        if (how.slow_reader && fd == &output_fd) {
          usleep(10000);
        }
        // With a limit of 100 and 60 bytes held, at most 40 are asked for, so the size meets the
        // limit exactly.
        const std::size_t room = fd == &output_fd
                                     ? std::min(sizeof chunk, how.read_output_up_to - text->size())
                                     : sizeof chunk;
        const ssize_t n = read(*fd, chunk, room);
        if (n > 0) {
          text->append(chunk, static_cast<std::size_t>(n));
        }
        if (n <= 0 || (fd == &output_fd && text->size() == how.read_output_up_to)) {
          close(*fd);
          *fd = -1;
        }
      }
    }
  }
  // Still open when the outputs ended first; closing it lets a program that is still reading
  // finish before the wait.
  if (input_fd >= 0) {
    close(input_fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  finished.signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return finished;
}

}  // namespace cubic::testing
