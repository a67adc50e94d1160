// Reading the input descriptor: bytes as they arrive, and lines of bounded length.

#include "console/input.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/output.hpp"
#include "console/signals.hpp"

namespace cubic::detail {

Input::Input(int fd, Output& output)
    : fd_(fd),
      output_(output),
      read_size_(isatty(fd) == 1 ? 1 : BLOCK_SIZE),
      bytes_(new char[BLOCK_SIZE]) {}

bool Input::fill(bool wait) {
  for (;;) {
    pollfd polled{fd_, POLLIN, 0};
    if (!wait && poll(&polled, 1, 0) != 1) {
      return false;  // nothing has arrived (an interrupted look counts as nothing)
    }
    const ssize_t got = read(fd_, bytes_.get(), read_size_);
    if (got > 0) {
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor that a parent left non-blocking: wait for input as a blocking read would.
      if (wait) {
        poll(&polled, 1, -1);
        continue;
      }
      return false;
    }
    // A read that fails is an error (a directory, a closed descriptor), except at a terminal that
    // hung up, whose input has simply ended, as it has when the read gives nothing.
    if (got < 0 && !(errno == EIO && read_size_ == 1)) {
      if (!keep_errors_) {
        fail_input(errno);
      }
      error_ = errno;
    }
    ended_ = true;
    return false;
  }
}

int Input::next_byte_of_new_block() {
  if (ended_) {
    return -1;
  }
  output_.flush();  // about to wait: what was written so far must be on the screen first
  if (!fill(true)) {
    return -1;
  }
  return static_cast<unsigned char>(bytes_[begin_++]);
}

int Input::next_waiting_byte() {
  if (begin_ == end_ && (ended_ || !fill(false))) {
    return -1;
  }
  return static_cast<unsigned char>(bytes_[begin_++]);
}

bool Input::take_waiting(char byte) {
  if (begin_ == end_ && (ended_ || !fill(false))) {
    return false;
  }
  if (bytes_[begin_] != byte) {
    return false;
  }
  ++begin_;
  return true;
}

// The bytes of a line are found with memchr and copied in one piece per block: most of a piped
// session's input is coefficient lines, and taking them a byte at a time was the larger part of
// reading them.
LineEnd Input::take_line(std::string& line) {
  line.clear();
  bool cut = false;  // bytes were dropped, so the last byte kept is not the line's last
  LineEnd ending = LineEnd::Nothing;
  for (bool any = false;; any = true) {
    if (begin_ == end_) {
      // next_byte fills the block, writing out the output first as before every wait; its byte
      // is given back, so that the whole block is scanned below.
      if (next_byte() < 0) {
        ending = any ? LineEnd::EndOfInput : LineEnd::Nothing;
        break;
      }
      --begin_;
    }
    const char* from = bytes_.get() + begin_;
    const std::size_t available = end_ - begin_;
    // A terminal's line mode turns Enter into a line feed, but keys typed while the terminal was
    // between reads arrive as they were sent: a carriage return there ends the line too, and
    // with a line feed behind it is one line end, as a pasted CR LF is.
    if (read_size_ == 1 && *from == '\r') {
      ++begin_;
      take_waiting('\n');
      ending = LineEnd::Newline;
      break;
    }
    const auto* newline = static_cast<const char*>(std::memchr(from, '\n', available));
    const std::size_t length =
        newline != nullptr ? static_cast<std::size_t>(newline - from) : available;
    const std::size_t room = MAX_LINE_LENGTH + 1 - line.size();  // line never holds more
    line.append(from, length < room ? length : room);
    cut = cut || length > room;
    begin_ += length;
    if (newline != nullptr) {
      ++begin_;
      take_rest_of_line_feed();
      ending = LineEnd::Newline;
      break;
    }
  }
  // The carriage return of a CRLF line end goes before the length is judged, so that a line of
  // exactly the limit is taken whichever line end it has.
  if (!cut && !line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return ending;
}

// The terminal's own line mode turns each carriage return that arrives while it reads into a line
// feed, so that a CR LF pasted then reaches the program as two line feeds, together: there a line
// feed that has arrived right behind one is taken as the rest of the same line end. A person's
// Enter pressed twice comes too late for it, once the first has been read.
void Input::take_rest_of_line_feed() {
  if (read_size_ == 1) {
    take_waiting('\n');
  }
}

void Input::take_waiting_line_end() {
  if (take_waiting('\n')) {
    take_rest_of_line_feed();
  } else if (take_waiting('\r')) {
    take_waiting('\n');
  }
}

void Input::skip_rest_of_line() {
  int byte = 0;
  do {
    byte = next_byte();
  } while (byte >= 0 && byte != '\n');
}

}  // namespace cubic::detail
