// The answer to one equation, as both solvers give it and every writer lays it out: the root
// pattern and the printed values of the roots.
#pragma once

#include <array>
#include <cstddef>

#include "numbers/number_format.hpp"

namespace cubic {

// The root pattern that a report names.
enum class Pattern {
  ThreeSeparate,      // three separate real roots
  Triple,             // three identical real roots
  SeparateAndDouble,  // one separate and two identical real roots
  ComplexPair,        // one real root and a pair of complex roots
};

// Why an equation has no answer.
enum class Fault {
  None,
  OutOfRange,  // the single-precision method cannot hold its reduced form in a Real
};

// The roots in the order the text report writes them, each value rounded once as printed:
// - ThreeSeparate: values[0], values[1], values[2] are x1, x2 and x3, in the solver's order (the
//   method's smallest, largest, middle; ascending for the exact solver);
// - Triple: values[0];
// - SeparateAndDouble: values[0] the separate root, values[1] the double one;
// - ComplexPair: values[0] the real root, values[1] the real part of the pair and values[2] its
//   imaginary part, which is positive (the pair is values[1] +- i * values[2]).
// Only the values a pattern names are set. With a fault there are none.
struct Answer {
  Fault fault = Fault::None;
  Pattern pattern = Pattern::Triple;
  int digits = 7;  // the significant digits to which each value is rounded
  std::array<PrintedNumber, 3> values;
};

// One root for a reader that wants them in a fixed order: real and imaginary part (zero for a
// real root) and how often it counts.
struct Root {
  const PrintedNumber* re;
  const PrintedNumber* im;  // nullptr for a real root
  bool negative_im;         // the conjugate of the pair: -im
  int multiplicity;
};

// The distinct roots of an answer (without a fault) ordered by real part, then by imaginary part:
// a double root once with multiplicity 2, a triple root once with 3, a complex pair as two roots.
// Gives how many of `roots` it set (1 to 3).
std::size_t ordered_roots(const Answer& answer, std::array<Root, 3>& roots);

}  // namespace cubic
