// Reading the input descriptor: bytes, and lines of bounded length.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace cubic::detail {

class Output;

// The longest line the program takes, line end excluded. Input keeps one byte more of a line, the
// editor likewise, so that a longer line is still known as such and refused; the echo shows this
// much of it.
inline constexpr std::size_t MAX_LINE_LENGTH = 1000;

// How a line taken from the input ended: by its line end, by the end of the input after some of
// its bytes, or not at all because the input had ended.
enum class LineEnd { Newline, EndOfInput, Nothing };

// The input descriptor behind a block of bytes taken from it but not yet consumed. Before it waits
// for more, what was gathered for output goes out, so that the screen is complete whenever the
// program waits; while more input is at hand the output keeps gathering, so a piped session writes
// in large blocks rather than once a prompt. A terminal is read one byte at a time: keys typed
// ahead stay with the terminal until the program comes to them, and whatever it leaves unread
// goes to the shell after it ends. A descriptor left non-blocking is waited for, not taken as
// ended.
class Input {
 public:
  Input(int fd, Output& output);

  // The next input byte, or -1 at the end of input.
  int next_byte() {
    if (begin_ != end_) {
      return static_cast<unsigned char>(bytes_[begin_++]);
    }
    return next_byte_of_new_block();
  }

  // The next byte if one has arrived already; -1 when none has (or the input has ended).
  int next_waiting_byte();
  // Takes the next byte if it has arrived already and is `byte`.
  bool take_waiting(char byte);

  // Takes one line into `line`, without its line end (a carriage return before it included). Keeps
  // one byte more than a line may have, so that an over-long line is still known as such, and
  // drops the rest: memory stays bounded whatever arrives.
  LineEnd take_line(std::string& line);

  void skip_rest_of_line();
  // Takes a line end that has arrived already, if one has: CR LF, CR or LF, at a terminal with a
  // line feed right behind it as take_line takes it.
  void take_waiting_line_end();

  // A read that fails (not the end of the input) ends the program with one line on standard error,
  // unless the errors are kept: then it ends the input, and take_error() gives its errno once
  // (0 when there was none, or it was given already).
  void keep_read_errors() { keep_errors_ = true; }
  int take_error() { return std::exchange(error_, 0); }

  // Whether bytes taken from the descriptor are still unread.
  bool has_bytes() const { return begin_ != end_; }
  bool ended() const { return ended_; }
  int fd() const { return fd_; }

 private:
  static constexpr std::size_t BLOCK_SIZE = 64 * 1024;

  int next_byte_of_new_block();
  // Reads into the empty block, waiting for input as long as `wait` says; false when nothing came.
  bool fill(bool wait);
  void take_rest_of_line_feed();

  int fd_;
  Output& output_;
  std::size_t read_size_;          // 1 for a terminal, the whole block otherwise
  std::unique_ptr<char[]> bytes_;  // on the heap: the program must run on a small stack
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;  // the descriptor reported the end of input (kept: it is not asked again)
  bool keep_errors_ = false;
  int error_ = 0;  // the errno of the failed read that ended the input, when errors are kept
};

}  // namespace cubic::detail
