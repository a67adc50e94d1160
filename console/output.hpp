// Gathering output and writing it to the output descriptor.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace cubic::detail {

class ScreenLine;

// Copies the bytes of a short text as moves of sixteen bytes, the last overlapping the one before
// (two overlapping moves of 8 or 4, or single bytes, for fewer), so that a text whose size is known
// when compiled becomes a few moves. Left to the compiler, a copy of more than 32 bytes (the
// prompt's 39) became `rep movsb`, whose start-up alone costs more than the whole copy of one of
// the console's texts.
[[gnu::always_inline]] inline void copy_short(char* to, const char* from, std::size_t size) {
  if (size >= 16) {
    for (std::size_t at = 0; at + 16 < size; at += 16) {
      std::memcpy(to + at, from + at, 16);
    }
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

// Output not yet written, in a fixed block, so that gathering an item is a copy and no more. It
// goes out when the block is full and whenever the program is about to wait.
class Output {
 public:
  // The gathered bytes' room, and so the most an item made in place may take.
  static constexpr std::size_t BLOCK_SIZE = 64 * 1024;

  // Writes to the screen's descriptor and tells the screen what reached it.
  explicit Output(ScreenLine& screen);

  // Gathers bytes, writing out first when full. Each size is read before the bytes are stored and
  // stored after them: a store of chars may change any object, so a size read behind one would
  // have to be loaded again from memory after the store.
  [[gnu::always_inline]] void put(std::string_view bytes) {
    settle();
    const std::size_t size = size_;
    if (bytes.size() > BLOCK_SIZE - size) {
      put_after_flush(bytes);
      return;
    }
    // A short text as a few moves, a longer one (a picture) as the C library's copy.
    if (bytes.size() <= SHORT_TEXT) {
      copy_short(pending_.get() + size, bytes.data(), bytes.size());
    } else {
      std::memcpy(pending_.get() + size, bytes.data(), bytes.size());
    }
    size_ = size + bytes.size();
  }
  // A line end is counted and stored with the next item: a run of them, such as the empty lines
  // that clear the screen, then costs one copy rather than a store and a test of the block each.
  void put_line_end() { ++line_ends_; }
  // `count` spaces, at most SPACES_ROOM.
  static constexpr std::size_t SPACES_ROOM = 16;
  // All SPACES_ROOM are stored and `count` kept: a copy of a fixed size is a few moves, one of a
  // size known only at run time a call of the C library.
  [[gnu::always_inline]] void put_spaces(std::size_t count) {
    static constexpr char SPACES[SPACES_ROOM + 1] = "                ";
    put_made(SPACES_ROOM, [count](char* at) {
      std::memcpy(at, SPACES, SPACES_ROOM);
      return count;
    });
  }
  // An item made in place: `make(at)` writes at most `room` bytes (at most BLOCK_SIZE) at `at` and
  // gives how many of them belong to the item.
  template <typename Make>
  [[gnu::always_inline]] void put_made(std::size_t room, Make make) {
    settle();
    if (room > BLOCK_SIZE - size_) {
      write_gathered();
    }
    const std::size_t size = size_;
    const std::size_t used = make(pending_.get() + size);
    size_ = size + used;
  }
  void flush();  // writes out the gathered output
  // The same before the program ends for want of memory, which may run out in the middle of a
  // write (the screen's record of the line grows): then nothing more, so that no byte is written
  // twice.
  void flush_unless_writing() {
    if (!writing_) {
      flush();
    }
  }

 private:
  static constexpr std::size_t LINE_END_RUN = 32;  // counted line ends stored in one copy
  static constexpr std::size_t SHORT_TEXT = 64;    // the longest text copied by copy_short

  // Stores the counted line ends behind the gathered bytes.
  [[gnu::always_inline]] void settle() {
    const std::size_t count = line_ends_;
    if (count == 0) {
      return;
    }
    static constexpr char LINE_ENDS[LINE_END_RUN + 1] =
        "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
        "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n";
    const std::size_t size = size_;
    if (count > LINE_END_RUN || LINE_END_RUN > BLOCK_SIZE - size) {
      settle_slowly();
      return;
    }
    std::memcpy(pending_.get() + size, LINE_ENDS, LINE_END_RUN);
    size_ = size + count;
    line_ends_ = 0;
  }
  void settle_slowly();
  void put_after_flush(std::string_view bytes);
  void write_gathered();  // writes out the stored bytes, not the counted line ends
  void write_out(std::string_view bytes);

  int fd_;
  ScreenLine& screen_;
  std::unique_ptr<char[]> pending_;  // on the heap: the program must run on a small stack
  std::size_t size_ = 0;             // bytes stored in pending_
  std::size_t line_ends_ = 0;        // line ends counted behind them, not yet stored
  bool writing_ = false;             // within write_out
};

}  // namespace cubic::detail
