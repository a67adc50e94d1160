// Equations answered without the dialogue: from the command line or from the lines of standard
// input, each with its report alone on standard output and its refusal on standard error, or
// with --json each as one JSON line on standard output, refusals included.

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "dialogue/top_level.hpp"

namespace cubic {

namespace {

// Whether two descriptors reach the same file (a terminal, a pipe, a file), or cannot be told
// apart.
bool reach_one_file(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (fstat(a, &first) != 0 || fstat(b, &second) != 0) {
    return true;
  }
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The equations of one run, answered in turn on one console.
class Equations {
 public:
  Equations(Console& console, const Settings& settings)
      : console_(console),
        settings_(settings),
        json_(console),
        refusals_in_place_(reach_one_file(STDOUT_FILENO, STDERR_FILENO)) {}

  // Answers one coefficient line; false when it was refused.
  bool answer_line(std::string_view line) {
    ++line_number_;
    std::array<Number, 4> numbers;
    const std::string problem = read_number_line(line, numbers, number_range(settings_));
    if (!problem.empty()) {
      return refuse(line, problem);
    }
    const Outcome outcome = answer_numbers(settings_, numbers);
    if (!outcome.refusal.empty()) {
      return refuse(line, outcome.refusal);
    }
    if (settings_.json) {
      json_.write_answer(line_number_, line, settings_.solver == Solver::Exact, outcome.answer);
    } else {
      write_report(console_, outcome.answer);
      write_plot_if_asked(console_, settings_, numbers, outcome.answer);
    }
    return true;
  }

  // The lines of standard input, one equation a line; lines that hold nothing but spaces and
  // tabs are skipped, though they are counted. Each line is taken into the same bounded room, so
  // that memory stays the same however long the input or its lines.
  bool answer_input_lines() {
    bool all_solved = true;
    std::string line;
    line.reserve(detail::MAX_LINE_LENGTH + 1);
    while (console_.read_line(line)) {
      // A line cut at the limit is refused as too long even when its kept part is blank.
      const bool blank = line.find_first_not_of(" \t") == std::string::npos;
      if (blank && line.size() <= detail::MAX_LINE_LENGTH) {
        ++line_number_;
        continue;
      }
      all_solved = answer_line(line) && all_solved;
    }
    // A read that failed ends only this input, named by its argument, "-", on standard error in
    // either form: it is no equation.
    if (const int error = console_.take_read_error(); error != 0) {
      console_.flush();
      write_all(STDERR_FILENO, std::string("cubic: -: ") + std::strerror(error) + "\n");
      return false;
    }
    return all_solved;
  }

 private:
  // The refusal of a line, with the dialogue's text: a JSON line of its own, or a line on
  // standard error. Where standard output and standard error reach one screen or file, the
  // reports written before it go out ahead of it, so that each refusal stands in its place among
  // them; elsewhere the reports keep gathering, as no order between two files shows. A refusal
  // that cannot be written is not reported further: the status still tells.
  bool refuse(std::string_view line, std::string_view problem) {
    if (settings_.json) {
      json_.write_refusal(line_number_, line, problem);
      return false;
    }
    if (refusals_in_place_) {
      console_.flush();
    }
    write_all(STDERR_FILENO, "cubic: " + shown_line(line) + ": " + std::string(problem) + "\n");
    return false;
  }

  Console& console_;
  const Settings& settings_;
  JsonLines json_;
  long line_number_ = 0;    // of the arguments and the lines of standard input, counted together
  bool refusals_in_place_;  // standard output and standard error reach one file
};

}  // namespace

void write_picture(Console& console, const Settings& settings, const std::array<Number, 4>& numbers,
                   const Answer& answer) {
  std::array<double, 4> coefficients{};
  for (std::size_t k = 0; k < 4; ++k) {
    if (settings.solver == Solver::SinglePrecision) {
      coefficients[k] = numbers[k].value;
      continue;
    }
    // The decimal as typed, read once more in double precision: an exact coefficient may lie
    // beyond the Reals, and strtod gives the double nearest to it (or an infinity, which draws
    // nothing).
    const DecimalNumber& d = numbers[k].decimal;
    const std::string text = std::string(d.negative ? "-" : "") + std::string(d.whole) + "." +
                             std::string(d.fraction) + "e" + std::to_string(d.exponent);
    coefficients[k] = std::strtod(text.c_str(), nullptr);
  }
  // The style follows the output, the environment's character set (taken here for a run that
  // plots, as its lines may never have needed it) and the environment, none of which changes
  // during a run: it is looked up once. So is the size of an output that is no terminal; a
  // terminal's window may be resized between two pictures.
  static const plot::Style style = [] {
    std::setlocale(LC_CTYPE, "");
    return plot::style_for(STDOUT_FILENO);
  }();
  static const bool at_terminal = isatty(STDOUT_FILENO) != 0;
  static const plot::Size fixed_size = plot::size_for(STDOUT_FILENO);
  const plot::Size size =
      settings.plot_size.value_or(at_terminal ? plot::size_for(STDOUT_FILENO) : fixed_size);
  write_plot(console, coefficients, answer, size, style);
}

int solve_equations(const Settings& settings, std::span<const std::string_view> equations) {
  Console console(STDIN_FILENO, STDOUT_FILENO, Console::ReportsOnly{});
  Equations answering(console, settings);
  bool all_solved = true;
  for (const std::string_view equation : equations) {
    const bool solved =
        equation == "-" ? answering.answer_input_lines() : answering.answer_line(equation);
    all_solved = solved && all_solved;
  }
  console.flush();
  return all_solved ? 0 : 1;
}

}  // namespace cubic
