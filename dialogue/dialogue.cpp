// The dialogue loop: the banner, the coefficient line, the refusal or the report, and the question,
// pass after pass.
#include <unistd.h>

#include <array>

#include "console/console.hpp"
#include "dialogue/top_level.hpp"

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

// The refusal or the report of the line's answer (and its picture when asked), between empty
// lines.
void refuse_or_report(Console& console, const Settings& settings,
                      const std::array<Number, 4>& numbers) {
  console.write_text("", Separator::EndLine);
  const Outcome outcome = answer_numbers(settings, numbers);
  if (outcome.refusal.empty()) {
    write_report(console, outcome.answer);
    write_plot_if_asked(console, settings, numbers, outcome.answer);
  } else {
    console.write_text(outcome.refusal, Separator::EndLine);
  }
  console.write_text("", Separator::EndLine);
}

// Asks whether to go on; keys other than Y, y, N and n are ignored without a trace. Always
// inline: with the stack protector on, the compiler kept it a function of its own, called every
// pass with its own check of the stack and the console's state passed through memory.
[[gnu::always_inline]] inline bool wants_another(Console& console) {
  console.write_text("Solve another equation? (Y/N) : ", Separator::Adjacent);
  for (;;) {
    switch (console.read_key()) {
      case 'Y':
      case 'y':
        console.write_text("yes", Separator::EndLine);
        return true;
      case 'N':
      case 'n':
        console.write_text("no", Separator::EndLine);
        return false;
      default:
        break;
    }
  }
}

}  // namespace

// One loop for both solvers, so that each step of a pass is made in one place and, being called
// once, is compiled into the loop.
void run_dialogue(const Settings& settings) {
  Console console(STDIN_FILENO, STDOUT_FILENO);
  std::array<Number, 4> numbers;  // each pass overwrites them; the decimals' digits stay valid
                                  // until the next line is read
  do {
    show_banner(console);
    console.read_numbers("Enter a,b,c,d (separated by comma's) : ", numbers,
                         number_range(settings));
    refuse_or_report(console, settings, numbers);
  } while (wants_another(console));
  console.end_program();
}

}  // namespace cubic
