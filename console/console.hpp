// The console and arithmetic services: the only way the dialogue and the solver reach the screen,
// the keyboard and the elementary functions of single-precision arithmetic.
#pragma once

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace cubic {

// Every quantity of the solver is an IEEE binary32 value; each arithmetic step on it is rounded
// to nearest on its own.
using Real = float;

// Each Real operation must be rounded to binary32 on its own; an evaluation method that keeps
// float expressions in wider registers would change the solver's results.
static_assert(FLT_EVAL_METHOD == 0, "Real arithmetic must round every step to binary32");

// Where the next output item starts.
enum class Separator {
  Adjacent,  // directly behind this item
  NextZone,  // at the start of the next print zone of the same line
  EndLine,   // at the start of the next line
};

// Width of a print zone in columns. An item that ends exactly on a zone boundary is still
// followed by at least one space, because NextZone goes to the next boundary strictly to the right.
inline constexpr std::size_t ZONE_WIDTH = 14;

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
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();

  void write_text(std::string_view text, Separator separator);
  void write_number(Real value, Separator separator);

  // Writes the prompt and takes lines until one holds exactly one number per destination; only
  // then are the numbers stored, in the order typed. Each refused line is answered with a short
  // line that names the problem and the prompt again. Output continues at the start of a line.
  // Ends the program when the input ends.
  void read_numbers(std::string_view prompt, std::span<Real* const> destinations);

  // Waits for one key and gives its character; writes nothing. Ends the program when the input
  // ends.
  std::string read_key();

  // Ends the line if the output position stands within one, writes out all output, restores the
  // terminal and ends the program with status 0.
  [[noreturn]] void end_program();

  // Writes out the gathered output.
  void flush();

 private:
  friend class detail::LineEditor;  // gives its lines as take_line does

  // Bytes taken from the input descriptor but not yet consumed.
  struct InputBuffer {
    std::array<char, 64 * 1024> bytes{};
    std::size_t begin = 0;
    std::size_t end = 0;
    bool ended = false;  // the descriptor reported the end of input (kept: it is not asked again)
  };

  // How a line taken from the input ended: by its line end, by the end of the input after some
  // of its bytes, or not at all because the input had ended.
  enum class LineEnd { Newline, EndOfInput, Nothing };

  int next_byte();  // the next input byte, or -1 at the end of input
  LineEnd take_line(std::string& line);
  void skip_rest_of_line();
  void echo_line(std::string_view line);
  void apply(Separator separator);
  void put(std::string_view bytes);  // gathers bytes for output, writing out first when full
  void write_out(std::string_view bytes);

  LineEnd edit_line(std::string_view prompt, std::string& line);

  int input_fd_;
  int output_fd_;
  bool input_is_terminal_;
  std::unique_ptr<detail::LineEditor> editor_;  // only when input and output are a terminal
  std::size_t column_ = 0;  // output position within the current line, counted from 0
  // Output not yet written: a fixed block, so that gathering an item is a copy and no more.
  std::array<char, 64 * 1024> pending_{};
  std::size_t pending_size_ = 0;
  InputBuffer input_;
  bool key_line_open_ = false;  // a key was taken from a text line whose rest is still unread
};

// The position, counted from 1, at which `part` first occurs in `text`; 0 when it does not occur.
int text_position(std::string_view text, std::string_view part);

// ---- Arithmetic services ------------------------------------------------------------------------
// Floor, sign and absolute value are exact. Square root, arc tangent, cosine and the power give
// the Real nearest to the exact value, ties to even, for every finite argument in their domain, so
// the same argument gives the same bits on every machine and with every compiler.

// 1/3 rounded to the nearest Real: 0.3333333432674408, slightly above 1/3.
inline constexpr Real ONE_THIRD = 1.0f / 3.0f;

Real real_atan(Real x);           // radians
Real real_cos(Real x);            // radians
Real real_pow_one_third(Real x);  // x >= 0; x to the power ONE_THIRD, and 0 for x = 0

// The exact operations are defined here, so that the solver's hot loop inlines them.

inline Real real_sqrt(Real x) {  // x >= 0; IEEE's square root is correctly rounded
  return std::sqrt(x);
}

inline Real real_abs(Real x) {
  return std::fabs(x);
}

inline Real real_sign(Real x) {  // -1, 0 or 1
  return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
}

// The largest whole number not above x, without the library call that std::floor needs on
// processors without a rounding instruction. A Real of magnitude 2^23 or more is whole already
// (and NaN and infinities stay as they are); below that the conversion to int32 truncates toward
// zero exactly. copysign keeps the sign of -0 and of the results in (-1, 0), which are -1 anyway.
inline Real real_floor(Real x) {
  if (!(std::fabs(x) < 0x1p23f)) {
    return x;
  }
  const Real truncated = static_cast<Real>(static_cast<std::int32_t>(x));
  return std::copysign(truncated > x ? truncated - 1 : truncated, x);
}

}  // namespace cubic
