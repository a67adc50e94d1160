#include "fuzz/checks.hpp"

#include <unistd.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "numbers/number_format.hpp"
#include "numbers/number_parse.hpp"
#include "report/report.hpp"
#include "solver/solver.hpp"
#include "tests/screen.hpp"

namespace cubic::fuzz {

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "check failed: %s\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

void require(bool holds, const char* what, std::string_view detail = {}) {
  if (!holds) {
    fail(what, detail);
  }
}

// ---- Line reading -------------------------------------------------------------------------------

constexpr std::string_view PROMPT = "> ";
constexpr std::size_t COUNT = 4;

// The messages with which the console refuses a line of four numbers: a line holds at most one
// field more than it has bytes.
bool is_known_problem(std::string_view problem, std::size_t line_size) {
  if (problem == detail::line_too_long_text(detail::MAX_LINE_LENGTH)) {
    return true;
  }
  for (std::size_t found = 0; found <= line_size + 1; ++found) {
    if (found != COUNT && problem == detail::wrong_count_text(COUNT, found)) {
      return true;
    }
  }
  for (std::size_t position = 1; position <= COUNT; ++position) {
    for (const auto fault : {detail::NumberFault::NotANumber, detail::NumberFault::TooLarge,
                             detail::NumberFault::TooCloseToZero}) {
      if (problem == detail::number_fault_text(position, fault)) {
        return true;
      }
    }
  }
  return false;
}

bool all_finite(const std::array<Real, COUNT>& values) {
  for (const Real v : values) {
    if (!std::isfinite(v)) {
      return false;
    }
  }
  return true;
}

bool same_bits(const std::array<Real, COUNT>& x, const std::array<Real, COUNT>& y) {
  return std::memcmp(x.data(), y.data(), sizeof x) == 0;
}

// The echo of a line as a terminal shows typed bytes, modelled apart from the console's own code:
// a byte of the upper half is "M-" and then its lower-half form; of the lower half, the 32 control
// characters are '^' and the letter or sign 64 places on ('^@' to '^_'), DEL is "^?", and the
// printable characters stand for themselves.
std::string terminal_echo(std::string_view line) {
  static constexpr std::string_view CONTROL_LETTERS = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
  std::string echo;
  for (const char c : line) {
    unsigned byte = static_cast<unsigned char>(c);
    if (byte >= 128) {
      echo += "M-";
      byte -= 128;
    }
    if (byte < CONTROL_LETTERS.size()) {
      echo += '^';
      echo += CONTROL_LETTERS[byte];
    } else if (byte == 127) {
      echo += "^?";
    } else {
      echo += static_cast<char>(byte);
    }
  }
  return echo;
}

// The parser alone: four finite values, or a known refusal that leaves the values as they were.
std::string checked_parse(std::string_view line, std::array<Real, COUNT>& values) {
  const std::array<Real, COUNT> before = values;
  const std::string problem = detail::parse_number_line(line, values);
  if (problem.empty()) {
    require(all_finite(values), "an accepted line gives finite values", line);
  } else {
    require(is_known_problem(problem, line.size()), "a refusal is one of the console's messages",
            problem);
    require(same_bits(values, before), "a refused line stores nothing", line);
  }
  return problem;
}

}  // namespace

void check_line_reading(std::span<const unsigned char> bytes) {
  const std::string_view typed(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::array<Real, COUNT> untouched = {7, 7, 7, 7};
  checked_parse(typed, untouched);

  // Behind the bytes a good line, so that reading always ends with values stored rather than
  // with the end of the input (which would end the process).
  const std::string input = std::string(typed) + "\n1,2,3,4\n";

  // What the console must show and store, line by line: each line echoed in printable form
  // (cut at the limit), its refusal, and the prompt again until a line is good.
  std::string expected;
  std::array<Real, COUNT> expected_values = {7, 7, 7, 7};
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find('\n', start);
    std::string_view line(input.data() + start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    expected += PROMPT;
    std::string problem;
    if (line.size() > detail::MAX_LINE_LENGTH) {
      expected += terminal_echo(line.substr(0, detail::MAX_LINE_LENGTH)) + "...\n";
      problem = detail::line_too_long_text(detail::MAX_LINE_LENGTH);
    } else {
      expected += terminal_echo(line) + "\n";
      problem = checked_parse(line, expected_values);
    }
    if (problem.empty()) {
      break;
    }
    expected += problem + "\n";
  }

  testing::Screen memory(input);
  std::array<Real, COUNT> values = {7, 7, 7, 7};
  const std::array<Real*, COUNT> destinations = {&values[0], &values[1], &values[2], &values[3]};
  memory.console().read_numbers(PROMPT, destinations);
  const std::string output = memory.text();
  require(all_finite(values), "read_numbers stores finite values");
  require(same_bits(values, expected_values), "read_numbers stores the first good line");
  require(output == expected, "the console shows each line, its refusal and the prompt", output);
  for (const char c : output) {
    const auto byte = static_cast<unsigned char>(c);
    require(byte == '\n' || (byte >= 0x20 && byte < 0x7f), "the echo holds printable text only",
            output);
  }
}

// ---- Reports ------------------------------------------------------------------------------------

namespace {

// A report as the solver writes it, read back piece by piece; `column` follows the output
// position so that the zone padding can be checked.
struct Reader {
  std::string_view rest;
  std::size_t column = 0;

  bool text(std::string_view fixed) {
    if (!rest.starts_with(fixed)) {
      return false;
    }
    rest.remove_prefix(fixed.size());
    column += fixed.size();
    return true;
  }

  bool line_end() {
    if (!rest.starts_with('\n')) {
      return false;
    }
    rest.remove_prefix(1);
    column = 0;
    return true;
  }

  // Spaces up to the next zone boundary strictly to the right.
  bool zone() {
    const std::size_t next = (column / ZONE_WIDTH + 1) * ZONE_WIDTH;
    return text(std::string(next - column, ' '));
  }

  // A number in the console's form: a sign position, then digits, an optional fraction and an
  // optional exponent, nothing else (no "nan", no "inf"), and exactly the text that the console
  // writes for the value it denotes.
  bool number() {
    if (rest.empty() || (rest[0] != ' ' && rest[0] != '-')) {
      return false;
    }
    std::size_t n = 1;
    auto digits = [&] {
      const std::size_t from = n;
      while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') {
        ++n;
      }
      return n > from;
    };
    if (!digits()) {
      return false;
    }
    if (n < rest.size() && rest[n] == '.') {
      ++n;
      if (!digits()) {
        return false;
      }
    }
    if (n < rest.size() && rest[n] == 'e') {
      ++n;
      if (n >= rest.size() || (rest[n] != '+' && rest[n] != '-')) {
        return false;
      }
      ++n;
      if (!digits()) {
        return false;
      }
    }
    const std::string_view token = rest.substr(0, n);
    Real magnitude = 0;
    const auto parsed = std::from_chars(token.data() + 1, token.data() + n, magnitude);
    if (parsed.ec != std::errc() || parsed.ptr != token.data() + n || !std::isfinite(magnitude)) {
      return false;
    }
    const Real value = token[0] == '-' ? -magnitude : magnitude;
    if (detail::format_number(value) != token) {
      return false;
    }
    rest.remove_prefix(n);
    column += n;
    return true;
  }
};

enum class Piece { Number, Zone, LineEnd };

struct Step {
  std::string_view text;  // written when not empty
  std::optional<Piece> piece;
};

using Layout = std::vector<Step>;

// Every output the solver may give: the out-of-range line and the four reports.
const std::array<Layout, 5> REPORT_LAYOUTS = {
    Layout{{"coefficients out of range", Piece::LineEnd}},
    Layout{{"three separate real roots:", Piece::LineEnd},
           {"x1=", Piece::Number},
           {"", Piece::Zone},
           {"x2=", Piece::Number},
           {"", Piece::Zone},
           {"x3=", Piece::Number},
           {"", Piece::LineEnd}},
    Layout{{"three identical real roots:", Piece::LineEnd},
           {"x1=x2=x3=", Piece::Number},
           {"", Piece::LineEnd}},
    Layout{{"1 separate and 2 identical real roots:", Piece::LineEnd},
           {"x1=", Piece::Number},
           {"", Piece::Zone},
           {"x2=x3=", Piece::Number},
           {"", Piece::LineEnd}},
    Layout{{"1 real and 2 complex roots:", Piece::LineEnd},
           {"x1  =", Piece::Number},
           {"", Piece::LineEnd},
           {"x2,3=", Piece::Number},
           {" +/- i *", Piece::Number},
           {"", Piece::LineEnd}},
};

bool follows(std::string_view output, const Layout& layout) {
  Reader reader{output};
  for (const Step& step : layout) {
    if (!reader.text(step.text)) {
      return false;
    }
    if (step.piece) {
      const bool ok = *step.piece == Piece::Number ? reader.number()
                      : *step.piece == Piece::Zone ? reader.zone()
                                                   : reader.line_end();
      if (!ok) {
        return false;
      }
    }
  }
  return reader.rest.empty();
}

}  // namespace

void check_report(std::span<const unsigned char> bytes) {
  // Four bytes a coefficient, the first the lowest, so that a corpus file means the same equation
  // on a machine of either byte order.
  std::array<std::uint32_t, 4> patterns{};
  for (std::size_t i = 0; i < std::min(bytes.size(), 4 * patterns.size()); ++i) {
    patterns[i / 4] |= std::uint32_t{bytes[i]} << (8 * (i % 4));
  }
  const Coefficients coefficients = {
      std::bit_cast<Real>(patterns[0]), std::bit_cast<Real>(patterns[1]),
      std::bit_cast<Real>(patterns[2]), std::bit_cast<Real>(patterns[3])};
  // The reader stores only finite values, and the dialogue refuses a = 0 before the solver.
  if (!std::isfinite(coefficients.a) || !std::isfinite(coefficients.b) ||
      !std::isfinite(coefficients.c) || !std::isfinite(coefficients.d) || coefficients.a == 0) {
    return;
  }
  testing::Screen memory("");
  const Answer answer = solve(coefficients);
  if (answer.fault == Fault::None) {
    write_report(memory.console(), answer);
  } else {
    memory.console().write_text(fault_text(answer.fault), Separator::EndLine);
  }
  const std::string output = memory.text();
  bool matched = false;
  for (const Layout& layout : REPORT_LAYOUTS) {
    matched = matched || follows(output, layout);
  }
  require(matched, "the report holds only the solver's texts and numbers in the console's form",
          output);
}

}  // namespace cubic::fuzz
