// The reports of an answer: the text that the dialogue and the command-line forms show, and the
// JSON lines for scripts.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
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
  // Makes room for the line's pieces and `room` more characters, and writes its start; gives
  // where the rest goes.
  char* start(std::size_t room, long line, std::string_view input);
  void finish(char* end);

  Console& console_;
  std::unique_ptr<char[]> room_;  // the line being made, kept from one line to the next
  std::size_t room_size_ = 0;
};

}  // namespace cubic
