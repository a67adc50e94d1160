// The exact solver's reports.
//
// The root pattern comes from the exact sign of the discriminant. Every printed value is the
// exact root (or real or imaginary part) rounded once to seven significant digits, found by
// comparing the root exactly with the points halfway between neighbouring seven-digit values: the
// rounding is the value whose two halfway points enclose the root, and a root exactly on one (a
// rational root) goes to the neighbour with the even last digit.
//
// Each comparison is the sign of a polynomial in the scaled coefficients at a rational point, each
// formula written once over its number type (equation.cpp). It is taken first in double precision
// with an error bound, which decides nearly all of them in a few dozen operations, and only
// otherwise in GMP's whole numbers, which always decide (comparisons.hpp): on a varied session the
// whole numbers alone took about twice as long. The approximations where the searches start (approximate.cpp) only save
// comparisons.
#include "exact/exact.hpp"

#include "exact/approximate.hpp"
#include "exact/comparisons.hpp"
#include "exact/seven_digits.hpp"
#include "numbers/number_format.hpp"

namespace cubic {

namespace {

using exact::Comparisons;
using exact::Halfway;
using exact::SevenDigits;

void write_value(Console& console, const SevenDigits& value, Separator separator) {
  console.write_text(format_seven_digits(value.negative, value.digits, value.exponent), separator);
}

// ---- Roots --------------------------------------------------------------------------------------

Comparisons& comparisons() {
  static Comparisons kept;
  return kept;
}

// A zero discriminant: the roots are fractions of the coefficients.
void report_repeated(Console& console, Comparisons& cubic) {
  const bool triple = cubic.set_repeated_roots();
  const std::array<double, 2> guesses = cubic.repeated_root_guesses();
  if (triple) {
    console.write_text("three identical real roots:", Separator::EndLine);
    console.write_text("x1=x2=x3=", Separator::Adjacent);
    write_value(console,
                exact::round_to_seven_digits(
                    [&](const Halfway& x) { return cubic.compare_triple_root(x); }, guesses[0]),
                Separator::EndLine);
    return;
  }
  console.write_text("1 separate and 2 identical real roots:", Separator::EndLine);
  const SevenDigits separate = exact::round_to_seven_digits(
      [&](const Halfway& x) { return cubic.compare_separate_root(x); }, guesses[1]);
  const SevenDigits twice = exact::round_to_seven_digits(
      [&](const Halfway& x) { return cubic.compare_double_root(x); }, guesses[0]);
  console.write_text("x1=", Separator::Adjacent);
  write_value(console, separate, Separator::NextZone);
  console.write_text("x2=x3=", Separator::Adjacent);
  write_value(console, twice, Separator::EndLine);
}

void report_three_separate(Console& console, Comparisons& cubic,
                           const std::array<long double, 4>& approximations) {
  console.write_text("three separate real roots:", Separator::EndLine);
  const std::array<double, 3> guesses = exact::guess_three_roots(approximations);
  constexpr const char* LABELS[3] = {"x1=", "x2=", "x3="};
  for (int k = 0; k < 3; ++k) {
    const SevenDigits root =
        exact::round_to_seven_digits([&](const Halfway& x) { return cubic.compare_root(k, x); },
                                     guesses[static_cast<std::size_t>(k)]);
    console.write_text(LABELS[k], Separator::Adjacent);
    write_value(console, root, k < 2 ? Separator::NextZone : Separator::EndLine);
  }
}

void report_complex_pair(Console& console, Comparisons& cubic,
                         const std::array<long double, 4>& approximations) {
  console.write_text("1 real and 2 complex roots:", Separator::EndLine);
  const std::array<double, 3> guesses = exact::guess_complex_pair(approximations);
  const SevenDigits root = exact::round_to_seven_digits(
      [&](const Halfway& x) { return cubic.compare_real_root(x); }, guesses[0]);
  const SevenDigits real_part = exact::round_to_seven_digits(
      [&](const Halfway& x) { return cubic.compare_real_part(x); }, guesses[1]);
  const SevenDigits imaginary_part = exact::round_to_seven_digits(
      [&](const Halfway& x) { return cubic.compare_imaginary_part(x); },
      cubic.imaginary_part(guesses[0], guesses[1], guesses[2]));
  console.write_text("x1  =", Separator::Adjacent);
  write_value(console, root, Separator::EndLine);
  console.write_text("x2,3=", Separator::Adjacent);
  write_value(console, real_part, Separator::Adjacent);
  console.write_text(" +/- i *", Separator::Adjacent);
  write_value(console, imaginary_part, Separator::EndLine);
}

}  // namespace

void solve_exactly_and_report(Console& console, const std::array<DecimalNumber, 4>& coefficients) {
  Comparisons& cubic = comparisons();
  cubic.set(coefficients);
  const int discriminant = cubic.discriminant_sign();
  if (discriminant == 0) {
    report_repeated(console, cubic);
    return;
  }
  const std::array<long double, 4> approximations = cubic.approximations();
  if (discriminant > 0) {
    report_three_separate(console, cubic, approximations);
  } else {
    report_complex_pair(console, cubic, approximations);
  }
}

}  // namespace cubic
