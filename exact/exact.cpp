// The exact solver.
//
// The root pattern comes from the exact sign of the discriminant. Every printed value is the
// exact root (or real or imaginary part) rounded once to the digits asked (seven unless asked
// otherwise), found by comparing the root exactly with the points halfway between neighbouring
// values of those digits: the rounding is the value whose two halfway points enclose the root,
// and a root exactly on one (a rational root) goes to the neighbour with the even last digit.
//
// Each comparison is the sign of a polynomial in the scaled coefficients at a rational point, each
// formula written once over its number type (equation.cpp). It is taken first in double precision
// with an error bound, which decides nearly all of them in a few dozen operations; where the
// doubles cannot hold the coefficients (beyond their range, up to 10^+-10000, or of more digits)
// in doubles with an exponent of their own and the same bound (far.hpp), where whole numbers would
// have tens of thousands of digits; and only otherwise in GMP's whole numbers, which always decide
// (comparisons.hpp): on a varied session the whole numbers alone took about twice as long. The
// approximations where the searches start (approximate.cpp) only save comparisons.
#include "exact/exact.hpp"

#include <cstdio>
#include <functional>
#include <vector>

#include "exact/approximate.hpp"
#include "exact/comparisons.hpp"
#include "exact/many_digits.hpp"
#include "exact/memory.hpp"
#include "exact/refine.hpp"
#include "exact/rounding.hpp"

namespace cubic {

namespace {

using exact::Comparisons;
using exact::Halfway;
using exact::SevenDigits;

// Where a value beyond seven digits lies, to `bits` bits: from what the other values gave, when
// `known` can tell, else Newton's steps on the value's polynomial from the start and, for root
// `index` (from 0) of three separate ones where those steps do not converge, as beside a cluster
// of close roots, on the depressed cubic. `kept`, when given, gets the estimate.
struct Estimates {
  std::function<bool(unsigned long, mpf_class&)> known;
  int index = -1;
  mpf_class* kept = nullptr;
  unsigned long* kept_bits = nullptr;
};

// The value compared by `compare` rounded to `digits` significant digits other than seven. Kept
// out of line and cold: inlined, the many digits' code would take the inliner's room from the
// seven digits' comparisons, and cost their path some per cent of its time.
template <typename Compare>
[[gnu::cold, gnu::noinline]] PrintedNumber rounded_otherwise(Comparisons& cubic, exact::Value value,
                                                             Compare&& compare,
                                                             double approximation, long shift,
                                                             int digits,
                                                             const Estimates& estimates) {
  // What the other values gave is asked once: where it fails its check, Newton's steps are tried,
  // and the stages that may follow start from them, never from it again.
  bool known_asked = false;
  return exact::round_to_digits(
      compare, approximation, shift, digits,
      [&](const mpf_class& start, unsigned long bits) {
        // A GMP float keeps its own precision when assigned to: each is made at `bits`.
        mpf_class x(0, bits);
        if (estimates.known && !known_asked) {
          known_asked = true;
          if (estimates.known(bits, x)) {
            return x;
          }
        }
        const std::vector<exact::Whole>& p = cubic.polynomial(value);
        bool converged = false;
        x = exact::refine_root(p, start, bits, converged);
        if (!converged && estimates.index >= 0) {
          x = exact::depressed_root(p[3], p[2], p[1], p[0], estimates.index, bits, converged);
        }
        if (estimates.kept != nullptr) {
          estimates.kept->set_prec(bits);
          *estimates.kept = x;
          *estimates.kept_bits = bits;
        }
        return x;
      },
      estimates.known ? 2 : 1);
}

// The value compared by `compare` rounded to `digits` significant digits, seven the most often.
// The approximation is of the value / 10^shift.
template <typename Compare>
PrintedNumber rounded(Comparisons& cubic, exact::Value value, Compare&& compare,
                      double approximation, long shift, int digits,
                      const Estimates& estimates = {}) {
  if (digits == 7) {
    const SevenDigits seven = exact::round_to_seven_digits(compare, approximation, shift);
    return printed_seven_digits(seven.negative, seven.digits, seven.exponent);
  }
  return rounded_otherwise(cubic, value, compare, approximation, shift, digits, estimates);
}

// ---- Roots --------------------------------------------------------------------------------------

Comparisons& comparisons() {
  static Comparisons kept;
  return kept;
}

// A zero discriminant: the roots are fractions of the coefficients.
void find_repeated(Comparisons& cubic, Answer& answer) {
  const bool triple = cubic.set_repeated_roots();
  const std::array<double, 2> guesses = cubic.repeated_root_guesses();
  if (triple) {
    answer.pattern = Pattern::Triple;
    answer.values[0] = rounded(
        cubic, exact::Value::TripleRoot,
        [&](const Halfway& x) { return cubic.compare_triple_root(x); }, guesses[0], 0,
        answer.digits);
    return;
  }
  answer.pattern = Pattern::SeparateAndDouble;
  answer.values[0] = rounded(
      cubic, exact::Value::SeparateRoot,
      [&](const Halfway& x) { return cubic.compare_separate_root(x); }, guesses[1], 0,
      answer.digits);
  answer.values[1] = rounded(
      cubic, exact::Value::DoubleRoot,
      [&](const Halfway& x) { return cubic.compare_double_root(x); }, guesses[0], 0, answer.digits);
}

// Beyond seven digits the second and third roots come from the first's estimate where they can.
void find_three_separate(Comparisons& cubic, const std::array<long double, 4>& approximations,
                         Answer& answer) {
  answer.pattern = Pattern::ThreeSeparate;
  const std::array<double, 3> guesses = exact::guess_three_roots(approximations);
  // Kept for the run, as the comparisons' numbers are: made anew for each equation their
  // storage would cost the seven digits' path a tenth of its time.
  static mpf_class first;
  static std::array<mpf_class, 2> others;
  unsigned long first_bits = 0;
  unsigned long others_bits = 0;
  bool has_others = false;
  for (std::size_t k = 0; k < 3; ++k) {
    Estimates estimates{{}, static_cast<int>(k)};
    if (answer.digits <= 7) {
      // Nothing is estimated.
    } else if (k == 0) {
      estimates.kept = &first;
      estimates.kept_bits = &first_bits;
    } else {
      estimates.known = [&, k](unsigned long bits, mpf_class& x) {
        if (bits != first_bits) {
          return false;
        }
        if (others_bits != bits) {
          const std::vector<exact::Whole>& p = cubic.polynomial(exact::Value::Root);
          has_others = exact::others_from_root(p[3], p[2], p[1], first, bits, others);
          others_bits = bits;
        }
        x = others[k - 1];
        return has_others;
      };
    }
    answer.values[k] = rounded(
        cubic, exact::Value::Root,
        [&](const Halfway& x) { return cubic.compare_root(static_cast<int>(k), x); }, guesses[k],
        cubic.approximation_shift(), answer.digits, estimates);
  }
}

// Beyond seven digits the pair's parts come from the real root's estimate where they can.
void find_complex_pair(Comparisons& cubic, const std::array<long double, 4>& approximations,
                       Answer& answer) {
  answer.pattern = Pattern::ComplexPair;
  const std::array<double, 3> guesses = exact::guess_complex_pair(approximations);
  static mpf_class root;  // kept for the run, as above
  unsigned long root_bits = 0;
  answer.values[0] = rounded(
      cubic, exact::Value::Root, [&](const Halfway& x) { return cubic.compare_real_root(x); },
      guesses[0], cubic.approximation_shift(), answer.digits, Estimates{{}, -1, &root, &root_bits});
  static exact::PairParts parts;
  unsigned long parts_bits = 0;
  auto part = [&](bool imaginary) {
    return [&, imaginary](unsigned long bits, mpf_class& x) {
      if (bits != root_bits) {
        return false;
      }
      if (parts_bits != bits) {
        const std::vector<exact::Whole>& p = cubic.polynomial(exact::Value::Root);
        exact::pair_from_real_root(p[3], p[2], p[1], root, bits, parts);
        parts_bits = bits;
      }
      x = imaginary ? parts.imaginary : parts.real;
      return imaginary ? parts.has_imaginary : parts.has_real;
    };
  };
  answer.values[1] = rounded(
      cubic, exact::Value::RealPart, [&](const Halfway& x) { return cubic.compare_real_part(x); },
      guesses[1], cubic.approximation_shift(), answer.digits,
      answer.digits > 7 ? Estimates{part(false)} : Estimates{});
  long shift = 0;
  const double imaginary_part = cubic.imaginary_part(guesses[0], guesses[1], guesses[2], shift);
  answer.values[2] = rounded(
      cubic, exact::Value::ImaginaryPart,
      [&](const Halfway& x) { return cubic.compare_imaginary_part(x); }, imaginary_part, shift,
      answer.digits, answer.digits > 7 ? Estimates{part(true)} : Estimates{});
}

}  // namespace

Answer solve_exactly(const std::array<DecimalNumber, 4>& coefficients, int digits) {
  exact::take_gmp_memory_as_new_does();
  Answer answer;
  answer.digits = digits;
  Comparisons& cubic = comparisons();
  cubic.set(coefficients);
  const int discriminant = cubic.discriminant_sign();
  if (discriminant == 0) {
    find_repeated(cubic, answer);
    return answer;
  }
  const std::array<long double, 4> approximations = cubic.approximations();
  if (discriminant > 0) {
    find_three_separate(cubic, approximations, answer);
  } else {
    find_complex_pair(cubic, approximations, answer);
  }
  return answer;
}

}  // namespace cubic
