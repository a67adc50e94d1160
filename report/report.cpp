// The text report: one layout for the answers of both solvers.
#include "report/report.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace cubic {

std::string_view fault_text(Fault fault) {
  return fault == Fault::OutOfRange ? "coefficients out of range" : "";
}

namespace {

// Beyond seven digits each root stands on a line of its own behind its label, so that long
// values never run into each other.
constexpr int ZONED_DIGITS = 7;

}  // namespace

void write_report(Console& console, const Answer& answer) {
  const auto& v = answer.values;
  const Separator between = answer.digits > ZONED_DIGITS ? Separator::EndLine : Separator::NextZone;
  // No default: the compiler then names any root pattern that has no layout.
  switch (answer.pattern) {
    case Pattern::ThreeSeparate:
      console.write_text("three separate real roots:", Separator::EndLine);
      console.write_text("x1=", Separator::Adjacent);
      console.write_number(v[0], between);
      console.write_text("x2=", Separator::Adjacent);
      console.write_number(v[1], between);
      console.write_text("x3=", Separator::Adjacent);
      console.write_number(v[2], Separator::EndLine);
      return;
    case Pattern::Triple:
      console.write_text("three identical real roots:", Separator::EndLine);
      console.write_text("x1=x2=x3=", Separator::Adjacent);
      console.write_number(v[0], Separator::EndLine);
      return;
    case Pattern::SeparateAndDouble:
      console.write_text("1 separate and 2 identical real roots:", Separator::EndLine);
      console.write_text("x1=", Separator::Adjacent);
      console.write_number(v[0], between);
      console.write_text("x2=x3=", Separator::Adjacent);
      console.write_number(v[1], Separator::EndLine);
      return;
    case Pattern::ComplexPair:
      console.write_text("1 real and 2 complex roots:", Separator::EndLine);
      console.write_text("x1  =", Separator::Adjacent);
      console.write_number(v[0], Separator::EndLine);
      console.write_text("x2,3=", Separator::Adjacent);
      console.write_number(v[1], Separator::Adjacent);
      console.write_text(" +/- i *", Separator::Adjacent);
      console.write_number(v[2], Separator::EndLine);
      return;
  }
}

namespace {

// The powers of ten that a double holds exactly (5^22 < 2^53 <= 5^23).
constexpr double EXACT_POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr long EXACT_POWER_LIMIT = 22;

// The double nearest to a short printed value, from its digits rather than its text: they make a
// whole number below 10^7, and with a power of ten that a double holds exactly one rounded
// product or quotient of the two is the nearest double itself, as from_chars would give it.
// False for the powers beyond, which the text decides.
bool nearest_double(const PrintedNumber& value, double& x) {
  if (!value.is_short()) {
    return false;
  }
  const std::string_view digits = value.digits();
  long long whole = 0;
  for (const char digit : digits) {
    whole = whole * 10 + (digit - '0');
  }
  const long power = value.exponent() - static_cast<long>(digits.size()) + 1;
  if (power < -EXACT_POWER_LIMIT || power > EXACT_POWER_LIMIT) {
    return false;
  }
  const auto d = static_cast<double>(whole);
  x = power >= 0 ? d * EXACT_POWERS[power] : d / EXACT_POWERS[-power];
  if (value.negative()) {
    x = -x;
  }
  return true;
}

// The real roots that a report printed, a repeated one once: all three of three separate roots,
// the separate and the double root, or the one real root. Gives how many it set.
std::size_t marks_of(const Answer& answer, std::array<plot::Mark, 3>& marks) {
  const std::size_t real_roots = answer.pattern == Pattern::ThreeSeparate       ? 3
                                 : answer.pattern == Pattern::SeparateAndDouble ? 2
                                                                                : 1;
  std::size_t count = 0;
  for (std::size_t k = 0; k < real_roots; ++k) {
    // The printed text made where it is read, as the report made it: a picture marks up to three
    // roots, so that a string for each would be most of the cost of its labels.
    const PrintedNumber& value = answer.values[k];
    char room[detail::NUMBER_TEXT_ROOM];
    std::string long_text;
    std::string_view text;
    if (value.is_short()) {
      text = std::string_view(room, detail::format_short(value, room));
    } else {
      long_text = format_printed(value);
      text = long_text;
    }
    if (text[0] == ' ') {
      text.remove_prefix(1);
    }
    // The double nearest to the printed value: from its digits where they are short, else as
    // from_chars gives it at a fraction of strtod's cost; strtod (which rounds alike) for a value
    // beyond a double's range.
    double x = 0;
    if (!nearest_double(value, x) &&
        std::from_chars(text.data(), text.data() + text.size(), x).ec != std::errc()) {
      x = std::strtod(std::string(text).c_str(), nullptr);
    }
    if (std::isfinite(x)) {
      marks[count].x = x;
      marks[count].label.assign(text);
      ++count;
    }
  }
  return count;
}

}  // namespace

std::string picture_of(const std::array<double, 4>& coefficients, const Answer& answer,
                       plot::Size size, plot::Style style) {
  std::array<plot::Mark, 3> marks;
  const std::size_t count = marks_of(answer, marks);
  std::string picture;
  plot::draw(coefficients, std::span(marks).first(count), size, style, picture);
  return picture;
}

void write_plot(Console& console, const std::array<double, 4>& coefficients, const Answer& answer,
                plot::Size size, plot::Style style) {
  std::array<plot::Mark, 3> marks;
  const std::size_t count = marks_of(answer, marks);
  // The picture drawn straight into the console's output, where it fits there.
  const auto roots = std::span(marks).first(count);
  console.write_lines_made(plot::picture_room(size, style), [&](char* at) {
    return static_cast<std::size_t>(plot::draw(coefficients, roots, size, style, at) - at);
  });
}

}  // namespace cubic
