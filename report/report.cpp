// The text report: one layout for the answers of both solvers.
#include "report/report.hpp"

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

}  // namespace cubic
