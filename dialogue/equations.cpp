// Equations answered without the dialogue: from the command line or from the lines of standard
// input, each with its report alone on standard output and its refusal on standard error.

#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "dialogue/top_level.hpp"
#include "exact/exact.hpp"
#include "solver/solver.hpp"

namespace cubic {

namespace {

// Writes the report of `line`, a coefficient line, and gives the empty text; or writes nothing
// and gives the text with which the dialogue would refuse the line. The refusals come in the
// dialogue's order: the line's numbers, then a = 0, then the range of the single-precision
// solver (the exact one has none).
std::string solve_line(Console& console, Solver solver, std::string_view line) {
  std::array<Number, 4> numbers;
  std::string problem = read_number_line(line, numbers);
  if (!problem.empty()) {
    return problem;
  }
  if (is_zero(numbers[0])) {
    return std::string(A_IS_ZERO);
  }
  if (solver == Solver::Exact) {
    solve_exactly_and_report(console, decimals(numbers));
    return {};
  }
  if (!reduced_form_fits(coefficients(numbers))) {
    return std::string(OUT_OF_RANGE);
  }
  solve_and_report(console, coefficients(numbers));
  return {};
}

// Answers one line; false when it was refused. The reports written before a refusal go out
// ahead of it, so that where standard output and standard error share a screen or a file each
// refusal stands in its place among the reports. A refusal that cannot be written is not
// reported further: the status still tells.
bool answer_line(Console& console, Solver solver, std::string_view line) {
  const std::string problem = solve_line(console, solver, line);
  if (problem.empty()) {
    return true;
  }
  console.flush();
  write_all(STDERR_FILENO, "cubic: " + shown_line(line) + ": " + problem + "\n");
  return false;
}

// The lines of standard input, one equation a line; lines that hold nothing but spaces and tabs
// are skipped. Each line is taken into the same bounded room, so that memory stays the same
// however long the input or its lines.
bool answer_input_lines(Console& console, Solver solver) {
  bool all_solved = true;
  std::string line;
  line.reserve(detail::MAX_LINE_LENGTH + 1);
  while (console.read_line(line)) {
    // A line cut at the limit is refused as too long even when its kept part is blank.
    const bool blank = line.find_first_not_of(" \t") == std::string::npos;
    if (blank && line.size() <= detail::MAX_LINE_LENGTH) {
      continue;
    }
    all_solved = answer_line(console, solver, line) && all_solved;
  }
  if (const int error = console.take_read_error(); error != 0) {  // named by its argument, "-"
    console.flush();
    write_all(STDERR_FILENO, std::string("cubic: -: ") + std::strerror(error) + "\n");
    return false;
  }
  return all_solved;
}

}  // namespace

int solve_equations(Solver solver, std::span<const std::string_view> equations) {
  Console console(STDIN_FILENO, STDOUT_FILENO, Console::ReportsOnly{});
  bool all_solved = true;
  for (const std::string_view equation : equations) {
    const bool solved = equation == "-" ? answer_input_lines(console, solver)
                                        : answer_line(console, solver, equation);
    all_solved = solved && all_solved;
  }
  console.flush();
  return all_solved ? 0 : 1;
}

}  // namespace cubic
