// What the files of the top level share.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "answer/answer.hpp"
#include "console/console.hpp"
#include "exact/exact.hpp"
#include "report/report.hpp"
#include "solver/solver.hpp"

namespace cubic {

// Which solver answers: the single-precision method, or the exact one of --exact.
enum class Solver { SinglePrecision, Exact };

// What the command line asks of a run.
struct Settings {
  Solver solver = Solver::SinglePrecision;
  bool json = false;                    // the command-line forms' answers as JSON lines
  bool plot = false;                    // the picture of the curve behind each report
  std::optional<plot::Size> plot_size;  // as asked; else the output's own
  int digits = 7;                       // of the exact solver's values
};

// The most significant digits that --digits takes.
inline constexpr int MAX_DIGITS = 10000;

// The numbers a coefficient line may hold: the exact solver takes every magnitude up to
// 1e+-10000, the single-precision one the Reals.
inline NumberRange number_range(const Settings& settings) {
  return settings.solver == Solver::Exact ? NumberRange::Exact : NumberRange::Real;
}

// The picture behind a report, when asked: the coefficients in double precision (the decimals as
// typed, for the exact solver, whose coefficients may lie beyond the Reals), at the size asked or
// that of the output, in the output's style.
void write_picture(Console& console, const Settings& settings, const std::array<Number, 4>& numbers,
                   const Answer& answer);
inline void write_plot_if_asked(Console& console, const Settings& settings,
                                const std::array<Number, 4>& numbers, const Answer& answer) {
  if (settings.plot) {
    write_picture(console, settings, numbers, answer);
  }
}

// The refusal of an equation whose a is zero, which makes it no cubic one.
inline constexpr std::string_view A_IS_ZERO = "a=0 : use program KWADRA";

// Whether a coefficient is zero: for a decimal as typed, exactly when the Real beside it is, since
// the reader refuses any other decimal whose Real would be zero. Exact comparison on purpose, as
// any non-zero a, however small, makes a cubic (and -0 is zero).
inline bool is_zero(const Number& number) {
  return number.value == 0;
}

// The coefficients as Reals, for the single-precision solver, and as typed, for the exact one.
inline Coefficients coefficients(const std::array<Number, 4>& numbers) {
  return {numbers[0].value, numbers[1].value, numbers[2].value, numbers[3].value};
}

inline std::array<DecimalNumber, 4> decimals(const std::array<Number, 4>& numbers) {
  return {numbers[0].decimal, numbers[1].decimal, numbers[2].decimal, numbers[3].decimal};
}

// What a coefficient line's numbers come to: its answer, or else the text with which the line is
// refused (empty when the answer stands). Made in place from the solver's value, as a pass makes
// one every time.
struct Outcome {
  Answer answer;
  std::string_view refusal = fault_text(answer.fault);
};

// The answer step of a coefficient line's numbers, for the dialogue and the command-line forms
// alike: a = 0 is refused; otherwise the chosen solver answers, the single-precision one from the
// Reals and the exact one from the decimals as typed, and an answer without roots is refused with
// its fault's text.
[[gnu::always_inline]] inline Outcome answer_numbers(const Settings& settings,
                                                     const std::array<Number, 4>& numbers) {
  if (is_zero(numbers[0])) {
    return {{}, A_IS_ZERO};
  }
  if (settings.solver == Solver::Exact) {
    return {solve_exactly(decimals(numbers), settings.digits)};
  }
  return {solve(coefficients(numbers))};
}

// Runs passes on standard input and output until the user answers N or n; the program ends
// inside it.
[[noreturn]] void run_dialogue(const Settings& settings);

// Answers each of `equations` in turn, each one coefficient line as typed at the prompt, and "-"
// for the lines of standard input, and writes nothing on standard output but the reports. A line
// that the dialogue would refuse is named on standard error with the refusal's text instead, or
// with JSON lines given its own line with the text. Gives the exit status: 1 when a line was
// refused, else 0.
int solve_equations(const Settings& settings, std::span<const std::string_view> equations);

// Writes all of `text`; false when the descriptor took it only in part or not at all.
bool write_all(int fd, std::string_view text);

}  // namespace cubic
