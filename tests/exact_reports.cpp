// exact_reports: reads coefficient lines from standard input and writes for each the exact
// solver's report (or the reason the line is refused, or the a = 0 text), followed by an empty
// line, for the exact reference test. It uses the console's own reader and the exact library,
// as the program's exact mode does.
#include <unistd.h>

#include <array>
#include <iostream>
#include <string>

#include "console/console.hpp"
#include "exact/exact.hpp"

int main() {
  cubic::Console console(STDIN_FILENO, STDOUT_FILENO);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::array<cubic::Number, 4> numbers;
    const std::string problem = cubic::read_number_line(line, numbers);
    if (!problem.empty()) {
      console.write_text(problem, cubic::Separator::EndLine);
    } else if (numbers[0].value == 0) {
      console.write_text("a=0 : use program KWADRA", cubic::Separator::EndLine);
    } else {
      cubic::solve_exactly_and_report(console, {numbers[0].decimal, numbers[1].decimal,
                                                numbers[2].decimal, numbers[3].decimal});
    }
    console.write_text("", cubic::Separator::EndLine);
  }
  console.flush();
}
