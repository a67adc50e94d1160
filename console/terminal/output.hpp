// Gathering output and writing it to the output descriptor.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace cubic::detail {

// Output not yet written, in a fixed block, so that gathering an item is a copy and no more. It
// goes out when the block is full and whenever the program is about to wait.
class Output {
 public:
  explicit Output(int fd);

  // Gathering is inline: most items are the program's fixed texts, whose copies then have a size
  // known when compiled.
  void put(std::string_view bytes) {  // gathers bytes, writing out first when full
    if (bytes.size() > BLOCK_SIZE - size_) {
      put_after_flush(bytes);
      return;
    }
    std::memcpy(pending_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void put_line_end() {
    if (size_ == BLOCK_SIZE) {
      flush();
    }
    pending_[size_++] = '\n';
  }
  // Room for `size` bytes behind the gathered output, for an item made in place; `commit` then
  // adds the `used` bytes of it.
  char* room(std::size_t size) {
    if (size > BLOCK_SIZE - size_) {
      flush();
    }
    return pending_.get() + size_;
  }
  void commit(std::size_t used) { size_ += used; }
  void flush();  // writes out the gathered output

  // The last `size` bytes gathered and not yet written, or nothing if fewer are at hand.
  std::string_view tail(std::size_t size) const {
    return size <= size_ ? std::string_view(pending_.get() + size_ - size, size)
                         : std::string_view();
  }

 private:
  static constexpr std::size_t BLOCK_SIZE = 64 * 1024;

  void put_after_flush(std::string_view bytes);
  void write_out(std::string_view bytes);

  int fd_;
  std::unique_ptr<char[]> pending_;  // on the heap: the program must run on a small stack
  std::size_t size_ = 0;
};

}  // namespace cubic::detail
