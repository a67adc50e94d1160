// The text console: the only way the dialogue and the solver reach the screen and the keyboard.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "arithmetic/real.hpp"
#include "console/input.hpp"
#include "console/keys.hpp"
#include "console/output.hpp"
#include "console/screen_line.hpp"
#include "numbers/number_format.hpp"
#include "numbers/number_parse.hpp"

namespace cubic {

// Where the next output item starts.
enum class Separator {
  Adjacent,  // directly behind this item
  NextZone,  // at the start of the next print zone of the same line
  EndLine,   // at the start of the next line
};

// Width of a print zone in columns. An item that ends exactly on a zone boundary is still
// followed by at least one space, because NextZone goes to the next boundary strictly to the right.
inline constexpr std::size_t ZONE_WIDTH = 14;
static_assert(ZONE_WIDTH <= detail::Output::SPACES_ROOM);

namespace detail {
class LineEditor;
}

// The text console on two descriptors. Output is gathered and written out before every wait for
// input and at the end. When the input is a terminal, keys are read one at a time without echo,
// and when the output is one too, the coefficient line is typed with line editing and a history
// of the lines of this run; otherwise the input is read as text, and each coefficient line taken
// is written back so that the output shows what a terminal would have shown.
class Console {
 public:
  Console(int input_fd, int output_fd);
  // A console for the reports alone, without the dialogue: it writes to `output_fd`, takes plain
  // lines from `input_fd` only through read_line, and leaves a terminal on either as it is (no
  // mode, no echo, no editor), so that equations given to a script are answered on a terminal too.
  // Failed writes end the program as they do in the dialogue.
  struct ReportsOnly {};
  Console(int input_fd, int output_fd, ReportsOnly);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();

  // The column is read before the bytes are stored, for the reason given at Output::put.
  [[gnu::always_inline]] void write_text(std::string_view text, Separator separator) {
    const std::size_t column = column_ + text.size();
    if (!text.empty()) {  // the empty text of an empty line adds only its line end
      output_.put(text);
    }
    end_item(column, separator);
  }
  // Whole lines made in place: make(at) writes at most `room` bytes at `at`, ending the last line
  // it writes, and gives how many. Made straight into the gathered output when the room fits in
  // its block, so that a run that writes a picture or a JSON line for every equation copies none
  // of them; a larger room is made in a buffer kept for the next.
  template <typename Make>
  [[gnu::always_inline]] void write_lines_made(std::size_t room, Make make) {
    std::size_t made = 0;
    if (room <= detail::Output::BLOCK_SIZE) [[likely]] {
      output_.put_made(room, [&](char* at) {
        made = make(at);
        return made;
      });
    } else {
      char* const at = large_room(room);
      made = make(at);
      output_.put(std::string_view(at, made));
    }
    if (made > 0) {
      column_ = 0;
    }
  }
  // A number as format_printed lays it out. The Real of the default mode is laid out in place in
  // the output block, with the one call of the formatter: a report writes one to three a pass.
  [[gnu::always_inline]] void write_number(const PrintedNumber& value, Separator separator) {
    if (!value.held_as_real()) {
      write_printed(value, separator);
      return;
    }
    const Real real = value.real();
    const std::size_t column = column_;
    std::size_t length = 0;
    output_.put_made(detail::NUMBER_TEXT_ROOM, [&](char* at) {
      length = detail::format_number(real, at);
      return length;
    });
    end_item(column + length, separator);
  }

  // Writes the prompt and takes lines until one holds exactly one number for each of `numbers`,
  // each given as typed as well as its value; the decimals' digits stay valid until the next line
  // is read. Each refused line is answered with a short line that names the problem and the
  // prompt again. Output continues at the start of a line. Ends the program when the input ends.
  template <std::size_t N>
  void read_numbers(std::string_view prompt, std::array<Number, N>& numbers,
                    NumberRange range = NumberRange::Real) {
    take_numbers(prompt, numbers, range);
  }

  // For a console of reports alone: takes the next line of the input into `line` as Input does
  // (no line end, at most one byte over detail::MAX_LINE_LENGTH kept), writing out the gathered
  // output before it waits; false when the input has ended. A read that fails ends the input
  // too, without ending the program: take_read_error() then gives its errno, once.
  bool read_line(std::string& line);
  int take_read_error() { return input_.take_error(); }

  // Waits for one key and gives its character; writes nothing. Ends the program when the input
  // ends. A piped key is one byte taken in place, as a session reads one at every question.
  char read_key() {
    const int byte = input_is_terminal_ ? read_key_from_terminal() : input_.next_byte();
    key_line_open_ = byte >= 0 && byte != '\n' && byte != '\r';
    answer_key_ = byte;
    if (byte < 0) {
      end_program();
    }
    return static_cast<char>(byte);
  }

  // Ends the line if the output position stands within one, writes out all output, restores the
  // terminal and ends the program with status 0.
  [[noreturn]] void end_program();

  // Writes out the gathered output.
  void flush();

 private:
  // Prompts and takes lines until one holds numbers.size() numbers, which it leaves in `numbers`.
  void take_numbers(std::string_view prompt, std::span<Number> numbers,
                    NumberRange range = NumberRange::Real);
  detail::LineEnd take_line(std::string& line);
  detail::LineEnd edit_line(std::string_view prompt, std::string& line, bool after_yes);
  int read_key_from_terminal();
  int read_terminal_key();
  void skip_after_key();
  void echo_line(std::string_view line);
  void write_printed(const PrintedNumber& value, Separator separator);
  char* large_room(std::size_t room);
  void apply_separator(Separator separator) { end_item(column_, separator); }
  // Applies the separator behind an item that ends at `column`.
  [[gnu::always_inline]] void end_item(std::size_t column, Separator separator) {
    switch (separator) {
      case Separator::Adjacent:
        column_ = column;
        break;
      case Separator::NextZone: {
        const std::size_t next = (column / ZONE_WIDTH + 1) * ZONE_WIDTH;
        output_.put_spaces(next - column);  // at most a zone's width
        column_ = next;
        break;
      }
      case Separator::EndLine:
        output_.put_line_end();
        column_ = 0;
        break;
    }
  }

  // Made in this order, each from those above it: the output writes to the screen, the input
  // writes the output out before it waits, and the editor reads from the input.
  bool input_is_terminal_;
  detail::ScreenLine screen_;  // the output's screen, as the output and the line editor leave it
  detail::Output output_;
  detail::Input input_;
  std::unique_ptr<detail::LineEditor> editor_;  // only when input and output are a terminal
  detail::KeyDecoder keys_;                     // the keys at the question, from a terminal
  std::size_t column_ = 0;         // output position within the current line, counted from 0
  bool key_line_open_ = false;     // a key was taken from a line whose rest is still unread
  int answer_key_ = -1;            // the last key read at the question
  std::string line_;               // the coefficient line, its room kept from one line to the next
  std::unique_ptr<char[]> large_;  // lines made beyond the output's block, kept for the next ones
  std::size_t large_size_ = 0;
};

// Ends the program for want of memory, as the console's own allocations do: the output gathered
// so far written out, the terminal as it was found, "cubic: out of memory" on standard error and
// the status 1. For the allocation functions of the libraries the solvers use.
[[noreturn]] void fail_for_memory();

// Reads a coefficient line as the console does: a line longer than detail::MAX_LINE_LENGTH is
// refused before its numbers are read; otherwise as parse_numbers.
std::string read_number_line(std::string_view line, std::span<Number> numbers,
                             NumberRange range = NumberRange::Real);

// A typed line as the console echoes it: bytes that are not printable in the echo's form, and a
// line longer than detail::MAX_LINE_LENGTH cut there, with "..." behind.
std::string shown_line(std::string_view line);

}  // namespace cubic
