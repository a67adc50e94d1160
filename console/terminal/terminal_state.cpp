#include "console/terminal/terminal_state.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace cubic::detail {

namespace {

int g_terminal_fd = -1;
termios g_saved_settings{};
volatile std::sig_atomic_t g_settings_saved = 0;
// For the signal handlers: where the output goes, whether that is a terminal, and whether what
// has been written so far leaves the cursor within a line.
int g_output_fd = STDOUT_FILENO;
volatile std::sig_atomic_t g_output_is_terminal = 0;
volatile std::sig_atomic_t g_output_mid_line = 0;
bool g_pipe_signal_ignored_at_start = false;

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

}  // namespace

// tcsetattr is async-signal-safe.
void restore_terminal() {
  if (g_settings_saved != 0) {
    tcsetattr(g_terminal_fd, TCSANOW, &g_saved_settings);
  }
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
  // A reader that went away shows as a failed write (EPIPE), so that the terminal is restored
  // before the program ends.
  g_pipe_signal_ignored_at_start = std::signal(SIGPIPE, SIG_IGN) == SIG_IGN;
}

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

void enter_line_mode() {
  termios lines = g_saved_settings;
  lines.c_lflag |= ICANON;  // the terminal assembles the line, erasing included: VMIN and VTIME,
                            // which may ask for no wait at all, play no part in this mode
  lines.c_lflag |= ECHO;    // and shows it where it is typed
  lines.c_iflag |= ICRNL;   // Enter sends a carriage return, which then ends the line
  lines.c_iflag &= ~static_cast<tcflag_t>(IGNCR);  // rather than being dropped
  // Most terminals are found in line mode already; they are left untouched.
  if (lines.c_lflag != g_saved_settings.c_lflag || lines.c_iflag != g_saved_settings.c_iflag) {
    tcsetattr(g_terminal_fd, TCSANOW, &lines);
  }
}

void save_terminal_settings(int fd) {
  if (g_settings_saved == 0 && tcgetattr(fd, &g_saved_settings) == 0) {
    g_terminal_fd = fd;
    g_settings_saved = 1;
  }
}

bool terminal_settings_saved() {
  return g_settings_saved != 0;
}

const termios& saved_terminal_settings() {
  return g_saved_settings;
}

void note_output(int fd, bool is_terminal) {
  g_output_fd = fd;
  g_output_is_terminal = is_terminal ? 1 : 0;
}

void note_output_mid_line(bool mid_line) {
  g_output_mid_line = mid_line ? 1 : 0;
}

void fail_output(int error) {
  restore_terminal();
  if (error == EPIPE && !g_pipe_signal_ignored_at_start) {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(SIGPIPE);
  }
  const char* reason = std::strerror(error);
  const char prefix[] = "cubic: cannot write the output: ";
  [[maybe_unused]] auto written = write(STDERR_FILENO, prefix, sizeof prefix - 1);
  written = write(STDERR_FILENO, reason, std::strlen(reason));
  written = write(STDERR_FILENO, "\n", 1);
  _exit(EXIT_FAILURE);
}

}  // namespace cubic::detail
