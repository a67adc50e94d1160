// The reports of an answer: the text that the dialogue and the command-line forms show, and the
// JSON lines for scripts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "answer/answer.hpp"
#include "console/console.hpp"
#include "plot/plot.hpp"

namespace cubic {

// The text with which an equation without an answer is refused.
std::string_view fault_text(Fault fault);

// The report of an answer without a fault: the headline that names the root pattern, then the
// roots on one line (two for a complex pair), in the answer's order; with more than seven digits
// each root on a line of its own behind its label (the pair's real and imaginary part together).
// The last item ends its line.
void write_report(Console& console, const Answer& answer);

// The picture of the equation's curve (plot/) below its report: the coefficients in double
// precision, as the picture needs no more, and the report's real roots marked with their printed
// values. Writes nothing where the curve cannot be drawn (coefficients beyond a double).
void write_plot(Console& console, const std::array<double, 4>& coefficients, const Answer& answer,
                plot::Size size, plot::Style style);

// The same picture as text, each line ended.
std::string picture_of(const std::array<double, 4>& coefficients, const Answer& answer,
                       plot::Size size, plot::Style style);

// The lines of --json: one JSON object a line for each equation, in the order given, on the
// console's output.
//   solved:  {"line":N,"input":"...","exact":B,"digits":N,"pattern":"distinct"|"double"|"triple"|
//            "complex","roots":[{"re":"...","im":"...","multiplicity":N},...]}
//   refused: {"line":N,"input":"...","error":"..."}
// The roots come by real part, then imaginary part, a repeated root once with its multiplicity;
// every value is a string of the digits the text report prints. The input is kept as given, a
// byte that is not part of valid UTF-8 written as \xHH; everything beyond ASCII is escaped.
class JsonLines {
 public:
  explicit JsonLines(Console& console) : console_(console) {}

  void write_answer(long line, std::string_view input, bool exact, const Answer& answer);
  void write_refusal(long line, std::string_view input, std::string_view refusal);

 private:
  // Puts the line together by `write(at)`, which writes at most `room` characters from `at` and
  // gives where they end; its line end follows.
  template <typename Write>
  void write_line(std::size_t room, Write write);
  // The line's start: its number, then the input.
  char* put_start(char* at, long line, std::string_view input);

  Console& console_;
  // The last line number written, and its digits as a word, the first in the lowest byte, when
  // it has at most eight (line_size_ 0 when it has more): the next line's number is most often
  // the one after it, counted on in the word.
  long line_ = 0;
  std::uint64_t line_word_ = '0';
  std::size_t line_size_ = 1;
};

}  // namespace cubic
