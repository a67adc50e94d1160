// The signal handlers, the state they share with the program, and the end of the program on a
// failed write: each handler puts the terminal back as it was found before the program ends or
// stops.

#include "console/signals.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "console/screen_line.hpp"
#include "console/terminal_modes.hpp"

namespace cubic::detail {

namespace {

// The screen watched for the handlers, whose line they end; none until a Console is made.
std::atomic<const ScreenLine*> g_screen{nullptr};
static_assert(std::atomic<const ScreenLine*>::is_always_lock_free);  // so safe in a handler
bool g_pipe_signal_ignored_at_start = false;
// Noted by the handlers for the line editor, which draws again when it next waits for a key.
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_window_changed = 0;

// The signals whose default action ends the process: keys (Ctrl-C, Ctrl-\\), other processes
// (kill, timers, resource limits, a hang-up) and faults of the program itself. Real-time signals
// end it too; their numbers are known only when the program runs.
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

// The action each signal had when the program started, put back before the signal is raised again.
struct sigaction g_found_actions[NSIG];

// The stack the handlers of the ending signals run on: a fault may be the program's own stack
// overflowing (a parent's small `ulimit -s`), and then the handler has no room on it to put the
// terminal back. Its calls are a few system calls deep, a few KiB with the sanitizers'
// interceptors; this is far more, and more than MINSIGSTKSZ on any Linux machine.
alignas(16) char g_handler_stack[64 * 1024];

// Blocks or unblocks the one signal (SIG_BLOCK, SIG_UNBLOCK). Async-signal-safe.
void mask_only(int how, int signal_number) {
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  sigprocmask(how, &just_this, nullptr);
}

// Raises the signal with the action it has now and lets it through: a signal is blocked while its
// own handler runs, and is taken as soon as it is unblocked. Async-signal-safe.
void raise_unblocked(int signal_number) {
  raise(signal_number);
  mask_only(SIG_UNBLOCK, signal_number);
}

// A signal that ends the program: put the terminal back, then end by the signal itself, so that the
// parent sees the death by that signal (a shell loop stops on Ctrl-C only then, and a fault keeps
// its core dump). Output still gathered is dropped; the line is ended so that the shell's prompt
// starts afresh, but only if the terminal takes the byte at once: output stopped with Ctrl-S, or a
// write of ours blocked on a full terminal, would otherwise hold the program here for good.
extern "C" void end_on_signal(int signal_number) {
  restore_found_settings();
  const ScreenLine* screen = g_screen.load();
  if (screen != nullptr && screen->is_terminal() && screen->mid_line()) {
    pollfd output{screen->fd(), POLLOUT, 0};
    if (poll(&output, 1, 0) == 1 && (output.revents & POLLOUT) != 0) {
      [[maybe_unused]] const auto written = write(screen->fd(), "\n", 1);
    }
  }
  sigaction(signal_number, &g_found_actions[signal_number], nullptr);
  raise_unblocked(signal_number);
  _exit(128 + signal_number);  // only if the action found was a handler that returned
}

// Ctrl-Z: the shell gets the terminal back as it was found, and on `fg` the program finds it again
// in the mode it was in (keys one at a time, or the line editor's). The handler writes nothing; it
// notes the continuation, and whoever waits for a key draws the prompt or the question again.
// Everything called here is async-signal-safe.
extern "C" void suspend_on_signal(int signal_number) {
  const int saved_errno = errno;
  termios current{};
  const bool known = read_current_settings(current);
  restore_found_settings();

  // Stop the way the default action would: the signal is raised again with that action and
  // unblocked (it is blocked while its handler runs), which stops the process here.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction ours {};
  sigaction(signal_number, &default_action, &ours);
  raise_unblocked(signal_number);

  // Continued (or not stopped at all: a process group without a shell that could continue it
  // ignores Ctrl-Z). Blocked again, as a handler's own signal is until it returns.
  mask_only(SIG_BLOCK, signal_number);
  sigaction(signal_number, &ours, nullptr);
  if (known) {
    put_current_settings(current);
  }
  g_continued = 1;
  errno = saved_errno;
}

// A change of the window's size is only noted; the line editor draws again in its own loop.
extern "C" void note_window_change(int) {
  g_window_changed = 1;
}

// Installs `handler` for each signal, with all of them blocked while it runs, so that one signal
// at a time decides how the program ends. A signal that was ignored when the program started stays
// ignored: the parent asked for that (nohup, or a shell's background job).
void install_handler(void (*handler)(int), std::span<const int> signals, int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : signals) {
    sigaddset(&action.sa_mask, signal_number);
  }
  for (const int signal_number : signals) {
    struct sigaction& found = g_found_actions[signal_number];
    if (sigaction(signal_number, nullptr, &found) == 0 && found.sa_handler != SIG_IGN) {
      sigaction(signal_number, &action, nullptr);
    }
  }
}

}  // namespace

void install_handlers_once() {
  static bool installed = false;
  if (installed) {
    return;
  }
  installed = true;
  std::atexit(restore_found_settings);
  std::vector<int> ending(std::begin(ENDING_SIGNALS), std::end(ENDING_SIGNALS));
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    ending.push_back(signal_number);
  }
  stack_t handler_stack{};
  handler_stack.ss_sp = g_handler_stack;
  handler_stack.ss_size = sizeof g_handler_stack;
  const bool own_stack = sigaltstack(&handler_stack, nullptr) == 0;
  install_handler(end_on_signal, ending, own_stack ? SA_ONSTACK : 0);
  // A read or write under way when Ctrl-Z or a change of the window's size came simply goes on;
  // the line editor waits in poll, which these interrupt whatever the flag says.
  install_handler(suspend_on_signal, std::array{SIGTSTP}, SA_RESTART);
  install_handler(note_window_change, std::array{SIGWINCH}, SA_RESTART);
  // A reader that went away shows as a failed write (EPIPE), so that the terminal is restored
  // before the program ends.
  g_pipe_signal_ignored_at_start = std::signal(SIGPIPE, SIG_IGN) == SIG_IGN;
}

bool take_continued() {
  const bool continued = g_continued != 0;
  g_continued = 0;
  return continued;
}

bool take_window_change() {
  const bool changed = g_window_changed != 0;
  g_window_changed = 0;
  return changed;
}

Wait wait_for_input(int fd) {
  // The two signals stay blocked from the look at their notes until ppoll waits, which lets them
  // in; one that came in between interrupts the wait at once.
  sigset_t noted;
  sigemptyset(&noted);
  sigaddset(&noted, SIGTSTP);
  sigaddset(&noted, SIGWINCH);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &noted, &before);
  Wait result = Wait::Input;
  for (;;) {
    if (take_continued()) {
      result = Wait::Continued;
      break;
    }
    if (take_window_change()) {
      result = Wait::WindowChanged;
      break;
    }
    pollfd input{fd, POLLIN, 0};
    if (ppoll(&input, 1, nullptr, &before) >= 0 || errno != EINTR) {
      break;  // input, or an end or error that the read will report
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return result;
}

void watch_screen(const ScreenLine& screen) {
  g_screen.store(&screen);
}

void forget_screen(const ScreenLine& screen) {
  const ScreenLine* watched = &screen;
  g_screen.compare_exchange_strong(watched, nullptr);
}

namespace {

// Restores the terminal, writes "cubic: " `what` `reason` on standard error and ends with status 1.
[[noreturn]] void fail_with(std::string_view what, const char* reason) {
  restore_found_settings();
  const std::string_view prefix = "cubic: ";
  [[maybe_unused]] auto written = write(STDERR_FILENO, prefix.data(), prefix.size());
  written = write(STDERR_FILENO, what.data(), what.size());
  written = write(STDERR_FILENO, reason, std::strlen(reason));
  written = write(STDERR_FILENO, "\n", 1);
  _exit(EXIT_FAILURE);
}

}  // namespace

void fail_output(int error) {
  restore_found_settings();
  if (error == EPIPE && !g_pipe_signal_ignored_at_start) {
    std::signal(SIGPIPE, SIG_DFL);
    raise_unblocked(SIGPIPE);
  }
  fail_with("cannot write the output: ", std::strerror(error));
}

void fail_input(int error) {
  fail_with("standard input: ", std::strerror(error));
}

void fail_memory() {
  fail_with("", "out of memory");
}

}  // namespace cubic::detail
