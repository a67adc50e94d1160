// Writing the gathered output to its descriptor, whole, whatever the descriptor does.

#include "console/output.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/screen_line.hpp"
#include "console/signals.hpp"

namespace cubic::detail {

Output::Output(ScreenLine& screen)
    : fd_(screen.fd()), screen_(screen), pending_(new char[BLOCK_SIZE]) {}

void Output::settle_slowly() {
  for (; line_ends_ > 0; --line_ends_) {
    if (size_ == BLOCK_SIZE) {
      write_gathered();
    }
    pending_[size_++] = '\n';
  }
}

// Called with no line ends counted.
void Output::put_after_flush(std::string_view bytes) {
  write_gathered();
  if (bytes.size() > BLOCK_SIZE) {
    write_out(bytes);
    return;
  }
  std::memcpy(pending_.get(), bytes.data(), bytes.size());
  size_ = bytes.size();
}

void Output::flush() {
  settle();
  write_gathered();
}

void Output::write_gathered() {
  write_out(std::string_view(pending_.get(), size_));
  size_ = 0;
}

void Output::write_out(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  writing_ = true;
  while (left > 0) {
    screen_.will_show(std::string_view(data, left));
    const ssize_t written = write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A descriptor that a parent left non-blocking: wait for room as a blocking write would.
        pollfd polled{fd_, POLLOUT, 0};
        poll(&polled, 1, -1);
        continue;
      }
      fail_output(errno);
    }
    if (written > 0) {
      // Kept up to date after every write, for a signal that comes in the middle of the output.
      screen_.shown(std::string_view(data, static_cast<std::size_t>(written)));
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  writing_ = false;
}

}  // namespace cubic::detail
