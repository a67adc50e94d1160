// The exact solver at any number of digits, for the independent reference: reads coefficient
// lines on standard input and writes, for each, its root pattern on one line and then each value
// the pattern names on a line of its own, as its sign, its significant digits and the power of
// ten of the first of them ("-12345e-3" for -0.012345, "0" for zero), so that the digits are
// checked apart from any layout.
//
//   exact_digits DIGITS < LINES
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "exact/exact.hpp"
#include "numbers/number_parse.hpp"

namespace {

const char* pattern_name(cubic::Pattern pattern) {
  switch (pattern) {
    case cubic::Pattern::ThreeSeparate:
      return "distinct";
    case cubic::Pattern::Triple:
      return "triple";
    case cubic::Pattern::SeparateAndDouble:
      return "double";
    case cubic::Pattern::ComplexPair:
      break;
  }
  return "complex";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: exact_digits DIGITS < LINES\n");
    return 2;
  }
  const int digits = std::atoi(argv[1]);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::array<cubic::Number, 4> numbers;
    const std::string problem = cubic::parse_numbers(line, numbers, cubic::NumberRange::Exact);
    if (!problem.empty()) {
      std::cout << "refused: " << problem << '\n';
      continue;
    }
    std::array<cubic::DecimalNumber, 4> decimals;
    for (std::size_t i = 0; i < 4; ++i) {
      decimals[i] = numbers[i].decimal;
    }
    const cubic::Answer answer = cubic::solve_exactly(decimals, digits);
    const std::size_t count = answer.pattern == cubic::Pattern::Triple              ? 1
                              : answer.pattern == cubic::Pattern::SeparateAndDouble ? 2
                                                                                    : 3;
    std::cout << pattern_name(answer.pattern) << '\n';
    for (std::size_t i = 0; i < count; ++i) {
      const cubic::PrintedNumber& value = answer.values[i];
      if (value.is_zero()) {
        std::cout << "0\n";
      } else {
        std::cout << (value.negative() ? "-" : "") << value.digits() << 'e' << value.exponent()
                  << '\n';
      }
    }
  }
  return 0;
}
