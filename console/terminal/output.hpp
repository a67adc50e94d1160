// Gathering output and writing it to the output descriptor.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace cubic::detail {

// Output not yet written, in a fixed block, so that gathering an item is a copy and no more. It
// goes out when the block is full and whenever the program is about to wait.
class Output {
 public:
  explicit Output(int fd);

  void put(std::string_view bytes);  // gathers bytes, writing out first when full
  void put_line_end();
  void flush();  // writes out the gathered output

  // The last `size` bytes gathered and not yet written, or nothing if fewer are at hand.
  std::string_view tail(std::size_t size) const {
    return size <= size_ ? std::string_view(pending_.get() + size_ - size, size)
                         : std::string_view();
  }

 private:
  static constexpr std::size_t BLOCK_SIZE = 64 * 1024;

  void write_out(std::string_view bytes);

  int fd_;
  std::unique_ptr<char[]> pending_;  // on the heap: the program must run on a small stack
  std::size_t size_ = 0;
};

}  // namespace cubic::detail
