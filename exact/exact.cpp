// The exact solver.
//
// The root pattern comes from the exact sign of the discriminant. Every printed value is the
// exact root (or real or imaginary part) rounded once to seven significant digits, found by
// comparing the root exactly with the points halfway between neighbouring seven-digit values: the
// rounding is the value whose two halfway points enclose the root, and a root exactly on one (a
// rational root) goes to the neighbour with the even last digit.
//
// Each comparison is the sign of a polynomial in the scaled coefficients at a rational point. It
// is taken first in double precision with an error bound (fast_cubic.cpp), which decides nearly
// all of them in a few dozen operations, and only otherwise in GMP's whole numbers
// (integer_cubic.cpp), which always decide: on a varied session the whole numbers alone took
// about twice as long. The approximations where the searches start (approximate.cpp) only save
// comparisons.
#include "exact/exact.hpp"

#include <cmath>

#include "exact/approximate.hpp"
#include "exact/bounded.hpp"
#include "exact/fast_cubic.hpp"
#include "exact/integer_cubic.hpp"
#include "exact/memory.hpp"
#include "exact/seven_digits.hpp"

namespace cubic {

namespace {

using exact::Halfway;
using exact::SevenDigits;

PrintedNumber printed(const SevenDigits& value) {
  return printed_seven_digits(value.negative, value.digits, value.exponent);
}

// ---- Roots --------------------------------------------------------------------------------------

// The comparisons, each tried first with doubles and their error bounds and, where those cannot
// tell, in whole numbers, which are made only then. Its numbers are kept for the run so that
// their storage is reused.
class Comparisons {
 public:
  void set(const std::array<DecimalNumber, 4>& coefficients) {
    coefficients_ = &coefficients;
    fast_.set(coefficients);
    integers_set_ = false;
    three_roots_set_ = false;
    pair_set_ = false;
    repeated_set_ = false;
    fast_fractions_ = false;
  }

  int discriminant_sign() {
    const int s = fast_.discriminant_sign();
    return s != exact::UNDECIDED ? s : integers().discriminant_sign();
  }

  exact::IntegerCubic& integers() {
    if (!integers_set_) {
      integers_.set(*coefficients_);
      integers_set_ = true;
    }
    return integers_;
  }

  // The coefficients (scaled alike, which leaves the roots as they are) where the searches start.
  std::array<long double, 4> approximations(
      const std::array<DecimalNumber, 4>& coefficients) const {
    if (fast_.usable()) {
      return fast_.approximations();
    }
    return {exact::approximate(coefficients[0]), exact::approximate(coefficients[1]),
            exact::approximate(coefficients[2]), exact::approximate(coefficients[3])};
  }

  // A zero discriminant: whether the root is triple.
  bool set_repeated_roots() {
    bool triple = false;
    fast_fractions_ = fast_.set_repeated_roots(triple);
    if (!fast_fractions_) {
      triple = integers().set_repeated_roots();
      repeated_set_ = true;
    }
    return triple;
  }
  int compare_triple_root(const Halfway& x) {
    const int s = fast_fractions_ ? fast_.compare_triple_root(x) : exact::UNDECIDED;
    return s != exact::UNDECIDED ? s : repeated().compare_triple_root(x);
  }
  int compare_double_root(const Halfway& x) {
    const int s = fast_fractions_ ? fast_.compare_double_root(x) : exact::UNDECIDED;
    return s != exact::UNDECIDED ? s : repeated().compare_double_root(x);
  }
  int compare_separate_root(const Halfway& x) {
    const int s = fast_fractions_ ? fast_.compare_separate_root(x) : exact::UNDECIDED;
    return s != exact::UNDECIDED ? s : repeated().compare_separate_root(x);
  }

  void set_three_roots() { fast_.set_three_roots(); }
  int compare_root(int index, const Halfway& x) {
    const int s = fast_.compare_root(index, x);
    if (s != exact::UNDECIDED) {
      return s;
    }
    if (!three_roots_set_) {
      integers().set_three_roots();
      three_roots_set_ = true;
    }
    return integers_.compare_root(index, x);
  }

  // The imaginary part s of the pair from the discriminant, -4A^4 s^2 |r - t - is|^4, given the
  // real root r, the real part t and a first guess: better than the guess when s is small beside
  // |r - t|, where the guess, a difference of near squares, is mostly rounding.
  double imaginary_part(double root, double real_part, double guess) {
    long double ratio = 0;
    if (!fast_.discriminant_ratio(ratio)) {
      integers().discriminant_sign();
      ratio = integers_.discriminant_ratio();
    }
    const long double distance = static_cast<long double>(root) - real_part;
    long double square = static_cast<long double>(guess) * guess;
    for (int step = 0; step < 3; ++step) {
      const long double m = distance * distance + square;
      square = ratio / (m * m);
    }
    return square > 0 && std::isfinite(square) ? static_cast<double>(std::sqrt(square)) : guess;
  }

  void set_complex_pair() { fast_.set_complex_pair(); }
  int compare_real_root(const Halfway& x) {
    const int s = fast_.compare_real_root(x);
    return s != exact::UNDECIDED ? s : integers().compare_real_root(x);
  }
  int compare_real_part(const Halfway& x) {
    const int s = fast_.compare_real_part(x);
    return s != exact::UNDECIDED ? s : pair().compare_real_part(x);
  }
  int compare_imaginary_part(const Halfway& x) {
    const int s = fast_.compare_imaginary_part(x);
    return s != exact::UNDECIDED ? s : pair().compare_imaginary_part(x);
  }

 private:
  exact::IntegerCubic& repeated() {
    if (!repeated_set_) {
      integers().set_repeated_roots();
      repeated_set_ = true;
    }
    return integers_;
  }

  exact::IntegerCubic& pair() {
    if (!pair_set_) {
      integers().set_complex_pair();
      pair_set_ = true;
    }
    return integers_;
  }

  const std::array<DecimalNumber, 4>* coefficients_ = nullptr;
  exact::FastCubic fast_;
  exact::IntegerCubic integers_;
  bool integers_set_ = false;
  bool three_roots_set_ = false;
  bool pair_set_ = false;
  bool repeated_set_ = false;
  bool fast_fractions_ = false;
};

Comparisons& comparisons() {
  static Comparisons kept;
  return kept;
}

// A zero discriminant: the roots are fractions of the coefficients.
void find_repeated(Comparisons& cubic, Answer& answer) {
  if (cubic.set_repeated_roots()) {
    answer.pattern = Pattern::Triple;
    answer.values[0] = printed(exact::round_to_seven_digits(
        [&](const Halfway& x) { return cubic.compare_triple_root(x); }, 0));
    return;
  }
  answer.pattern = Pattern::SeparateAndDouble;
  answer.values[0] = printed(exact::round_to_seven_digits(
      [&](const Halfway& x) { return cubic.compare_separate_root(x); }, 0));
  answer.values[1] = printed(exact::round_to_seven_digits(
      [&](const Halfway& x) { return cubic.compare_double_root(x); }, 0));
}

void find_three_separate(Comparisons& cubic, const std::array<long double, 4>& approximations,
                         Answer& answer) {
  answer.pattern = Pattern::ThreeSeparate;
  cubic.set_three_roots();
  const std::array<double, 3> guesses = exact::guess_three_roots(approximations);
  for (std::size_t k = 0; k < 3; ++k) {
    answer.values[k] = printed(exact::round_to_seven_digits(
        [&](const Halfway& x) { return cubic.compare_root(static_cast<int>(k), x); }, guesses[k]));
  }
}

void find_complex_pair(Comparisons& cubic, const std::array<long double, 4>& approximations,
                       Answer& answer) {
  answer.pattern = Pattern::ComplexPair;
  cubic.set_complex_pair();
  const std::array<double, 3> guesses = exact::guess_complex_pair(approximations);
  answer.values[0] = printed(exact::round_to_seven_digits(
      [&](const Halfway& x) { return cubic.compare_real_root(x); }, guesses[0]));
  answer.values[1] = printed(exact::round_to_seven_digits(
      [&](const Halfway& x) { return cubic.compare_real_part(x); }, guesses[1]));
  answer.values[2] = printed(exact::round_to_seven_digits(
      [&](const Halfway& x) { return cubic.compare_imaginary_part(x); },
      cubic.imaginary_part(guesses[0], guesses[1], guesses[2])));
}

}  // namespace

Answer solve_exactly(const std::array<DecimalNumber, 4>& coefficients) {
  exact::take_gmp_memory_as_new_does();
  Answer answer;
  Comparisons& cubic = comparisons();
  cubic.set(coefficients);
  const int discriminant = cubic.discriminant_sign();
  if (discriminant == 0) {
    find_repeated(cubic, answer);
    return answer;
  }
  const std::array<long double, 4> approximations = cubic.approximations(coefficients);
  if (discriminant > 0) {
    find_three_separate(cubic, approximations, answer);
  } else {
    find_complex_pair(cubic, approximations, answer);
  }
  return answer;
}

}  // namespace cubic
