// The rest of "no" after N at a terminal.

#include "console/answer_keys.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

#include "console/terminal_modes.hpp"

namespace cubic::detail {

namespace {

// A terminal's input cannot be looked at without being read, so a key that turns out not to be
// the answer's is given back, into the terminal's input, as if typed again. A request that gives
// no key is refused for want of it (EFAULT) exactly where one with a key would be carried out;
// elsewhere (a kernel that allows it only to its administrator) it is refused before that.
bool can_give_back(int fd) {
  return ioctl(fd, TIOCSTI, nullptr) == -1 && errno == EFAULT;
}

void give_back(int fd, std::string_view bytes) {
  for (const char byte : bytes) {
    ioctl(fd, TIOCSTI, &byte);
  }
}

// Waits at most `milliseconds` for keys and appends all that have arrived by then to `bytes`, so
// that what is given back keeps its order; false when none came.
bool take_arrived(int fd, int milliseconds, std::string& bytes) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd polled{fd, POLLIN, 0};
    const int ready = poll(&polled, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0 && errno == EINTR) {
      continue;  // a change of the window's size, say: the wait goes on to its end
    }
    if (ready != 1) {
      return false;
    }
    int waiting = 0;
    if (ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 1) {
      waiting = 1;
    }
    std::string arrived(static_cast<std::size_t>(waiting), '\0');
    const ssize_t got = read(fd, arrived.data(), arrived.size());
    if (got > 0) {
      bytes.append(arrived, 0, static_cast<std::size_t>(got));
      return true;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      return false;  // the terminal hung up
    }
  }
}

}  // namespace

void take_rest_of_no(int fd) {
  if (!can_give_back(fd)) {
    return;
  }
  // Key mode (the terminal echoes nothing and hands over each byte as it comes) from the
  // settings found, whatever mode the terminal rests in between reads.
  enter_key_mode();
  std::string bytes;
  std::size_t taken = 0;
  if (take_arrived(fd, NO_KEY_WAIT_MS, bytes) && (bytes[0] == 'o' || bytes[0] == 'O')) {
    taken = 1;
    if (bytes.size() > 1 || take_arrived(fd, NO_KEY_WAIT_MS, bytes)) {
      if (bytes[1] == '\n') {
        taken = 2;
      } else if (bytes[1] == '\r') {
        taken = 2;
        if ((bytes.size() > 2 || take_arrived(fd, 0, bytes)) && bytes[2] == '\n') {
          taken = 3;
        }
      }
    }
  }
  give_back(fd, std::string_view(bytes).substr(taken));
}

}  // namespace cubic::detail
