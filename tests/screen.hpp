// A Console on descriptors the test owns: the input is a given text, the output lands in memory.
// The fuzz checks use it too.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace cubic::testing {

class Screen {
 public:
  explicit Screen(std::string_view input = {})
      : input_fd_(memory_file("input")), output_fd_(memory_file("output")) {
    for (std::size_t at = 0; at < input.size();) {
      const ssize_t written = write(input_fd_, input.data() + at, input.size() - at);
      if (written <= 0) {
        std::abort();  // a memory file that cannot be written: nothing to test on
      }
      at += static_cast<std::size_t>(written);
    }
    lseek(input_fd_, 0, SEEK_SET);
    console_.emplace(input_fd_, output_fd_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  ~Screen() {
    console_.reset();  // its last output goes out before the descriptors close
    close(input_fd_);
    close(output_fd_);
  }

  Console& console() { return *console_; }

  // Everything written so far.
  std::string text() {
    console_->flush();
    std::string all;
    char chunk[4096];
    for (off_t at = 0;;) {
      const ssize_t got = pread(output_fd_, chunk, sizeof chunk, at);
      if (got <= 0) {
        return all;
      }
      all.append(chunk, static_cast<std::size_t>(got));
      at += got;
    }
  }

 private:
  static int memory_file(const char* name) { return memfd_create(name, 0); }

  int input_fd_;
  int output_fd_;
  std::optional<Console> console_;
};

}  // namespace cubic::testing
