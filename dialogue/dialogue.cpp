#include <unistd.h>

#include <array>
#include <string_view>

#include "console/console.hpp"
#include "dialogue/top_level.hpp"
#include "solver/solver.hpp"

namespace cubic {

namespace {

// Empty lines that clear the screen at the start of each pass.
constexpr int CLEAR_LINES = 24;

// Clears the screen and shows the banner with an empty line below it.
void show_banner(Console& console) {
  // The counter is a Real like every quantity of the program; 1 to 24 are exact. Unrolled, the
  // console's counted line ends add up to one sum when compiled.
#pragma GCC unroll 24
  for (Real line = 1; line <= CLEAR_LINES; line = line + 1) {
    console.write_text("", Separator::EndLine);
  }
  console.write_text("SOLVE A CUBIC EQUATION", Separator::EndLine);
  console.write_text("     a*x^3 + b*x^2 + c*x + d = 0", Separator::EndLine);
  console.write_text("", Separator::EndLine);
}

void read_coefficients(Console& console, Coefficients& coefficients) {
  const std::array<Real*, 4> destinations = {&coefficients.a, &coefficients.b, &coefficients.c,
                                             &coefficients.d};
  console.read_numbers("Enter a,b,c,d (separated by comma's) : ", destinations);
}

// The refusal of a = 0 or the report, each between empty lines.
void refuse_or_solve(Console& console, const Coefficients& coefficients) {
  console.write_text("", Separator::EndLine);
  // Exact comparison on purpose: any non-zero a, however small, is a cubic (and -0 is zero).
  if (coefficients.a == 0) {
    console.write_text(A_IS_ZERO, Separator::EndLine);
  } else {
    solve_and_report(console, coefficients);
  }
  console.write_text("", Separator::EndLine);
}

// Asks whether to go on; keys other than Y, y, N and n are ignored without a trace.
bool wants_another(Console& console) {
  console.write_text("Solve another equation? (Y/N) : ", Separator::Adjacent);
  std::string key = console.read_key();
  while (text_position("YyNn", key) == 0) {
    key = console.read_key();
  }
  const bool yes = text_position("Yy", key) != 0;
  console.write_text(yes ? std::string_view("yes") : std::string_view("no"), Separator::EndLine);
  return yes;
}

}  // namespace

void run_dialogue() {
  Console console(STDIN_FILENO, STDOUT_FILENO);
  Coefficients coefficients;
  do {
    show_banner(console);
    read_coefficients(console, coefficients);
    refuse_or_solve(console, coefficients);
  } while (wants_another(console));
  console.end_program();
}

}  // namespace cubic
