#include "solver/solver.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bits.hpp"
#include "solver/steps.hpp"

namespace cubic {
namespace {

using testing::bits;
using testing::from_bits;

// A value as the report prints it, without the sign's position.
std::string shown(const PrintedNumber& value) {
  const std::string text = format_printed(value);
  return text[0] == ' ' ? text.substr(1) : text;
}

// ---- Answers ------------------------------------------------------------------------------------

// The table of equations against the answer: the root pattern and each value as printed, in the
// report's order (for three separate roots the method's smallest, largest, middle; for a complex
// pair the real root, the pair's real part and its imaginary part).
struct AnswerCase {
  const char* name;
  Coefficients coefficients;
  Fault fault;
  Pattern pattern;
  std::vector<std::string> values;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr Fault NONE = Fault::None;
constexpr Pattern SEPARATE = Pattern::ThreeSeparate;
constexpr Pattern TRIPLE = Pattern::Triple;
constexpr Pattern DOUBLE = Pattern::SeparateAndDouble;
constexpr Pattern PAIR = Pattern::ComplexPair;

const AnswerCase ANSWER_CASES[] = {
    {"TypicalPass", {1, -6, 11, -6}, NONE, SEPARATE, {"1", "3", "2"}},
    {"ScaledByTwo", {2, -12, 22, -12}, NONE, SEPARATE, {"1", "3", "2"}},
    {"NegativeLeadingCoefficient", {-1, 6, -11, 6}, NONE, SEPARATE, {"1", "3", "2"}},
    {"HalvesAndFours", {2, -6, -9.5f, 6}, NONE, SEPARATE, {"-1.5", "4", "0.5"}},
    {"AllNegative", {1, 6, 11, 6}, NONE, SEPARATE, {"-3", "-1", "-2"}},
    // 1 and 3 +- sqrt(15); the half step rounds -0.8729833 to -0.87298
    {"IrrationalRoots", {1, -7, 0, 6}, NONE, SEPARATE, {"-0.87298", "6.87298", "1"}},
    {"ExactDoubleRoot", {1, 0, -3, 2}, NONE, DOUBLE, {"-2", "1"}},
    {"ExactDoubleRootMirrored", {1, 0, -3, -2}, NONE, DOUBLE, {"2", "-1"}},
    {"TripleRoot", {1, -3, 3, -1}, NONE, TRIPLE, {"1"}},
    {"TripleRootAtZero", {1, 0, 0, 0}, NONE, TRIPLE, {"0"}},
    {"TripleRootScaled", {4, -24, 48, -32}, NONE, TRIPLE, {"2"}},
    // |disc| about 4E-6 is below the threshold on either side.
    {"SnappedFromAbove", {1, 0, -3, 2.000004f}, NONE, DOUBLE, {"-2", "1"}},
    {"SnappedFromBelow", {1, 0, -3, 1.999996f}, NONE, DOUBLE, {"-2", "1"}},
    // |disc| about 2E-5 is not.
    {"JustAboveThreshold", {1, 0, -3, 2.00002f}, NONE, PAIR, {"-2", "1", "0.002583744"}},
    {"JustBelowThreshold", {1, 0, -3, 1.99998f}, NONE, SEPARATE, {"-2", "1.00258", "0.99742"}},
    // Roots 0 and +-0.0548 lie so close that disc (-1E-9) is snapped; Q is exactly 0.
    {"CloseRootsTakenAsTriple", {1, 0, -0.003f, 0}, NONE, TRIPLE, {"0"}},
    // roots 0.1, 0.2 and 0.3; the values follow from rounding noise
    {"TenthsTakenAsRepeated", {1, -0.6f, 0.11f, -0.006f}, NONE, DOUBLE, {"0.20177", "0.19911"}},
    // A small positive P: disc = 1E-6 is snapped although the equation has a complex pair.
    {"SmallComplexPairSnapped", {1, 0, 0.03f, 0}, NONE, TRIPLE, {"0"}},
    // -0.19999999 and 0.09999999, the Reals beside -0.2 and 0.1
    {"SmallComplexPairSnappedWithQ", {1, 0, 0.03f, 0.002f}, NONE, DOUBLE, {"-0.2", "0.09999999"}},
    // (x - 0.1)^3: Q is rounding noise of about -1E-10, so the root is not taken as triple.
    {"TripleRootWithNoise", {1, -0.3f, 0.03f, -0.001f}, NONE, DOUBLE, {"0.10098", "0.09951"}},
    // Double roots near -10: the rounding noise of disc exceeds the threshold either way.
    {"DoubleRootSeenAsThreeReal",
     {1, 26, 220, 600},
     NONE,
     SEPARATE,
     {"-10.00232", "-6", "-9.99768"}},
    {"DoubleRootSeenAsComplexPair", {1, 14, -20, -600}, NONE, PAIR, {"6", "-10", "0.002005713"}},
    // im is sqrt(3) as computed, not rounded to a multiple of EPS
    {"CubeRootOfEight", {1, 0, 0, -8}, NONE, PAIR, {"2", "-1", "1.732051"}},
    {"CubeRootOfMinusOne", {1, 0, 0, 1}, NONE, PAIR, {"-1", "0.5", "0.8660254"}},
    // Rounding puts X on or beyond +-1: the angle is taken at its limit.
    // (x - 5)^2 (x - 15): X is exactly -1
    {"ArcCosineArgumentMinusOne", {1, -25, 175, -375}, NONE, SEPARATE, {"5", "15", "5"}},
    // (x + 9)^2 (x + 67): X is 1.0000001
    {"ArcCosineArgumentAboveOne",
     {1, 85, 1287, 5427},
     NONE,
     SEPARATE,
     {"-67", "-8.99999", "-8.99999"}},
    // The reduced form does not fit in a Real.
    {"TinyLeadingCoefficient", {1e-30f, 1, 1, 1}, Fault::OutOfRange, TRIPLE, {}},
    {"HugeRatio", {1, 1e7f, 1, 1}, Fault::OutOfRange, TRIPLE, {}},
    {"HugeConstant", {1, 0, 0, 3e38f}, Fault::OutOfRange, TRIPLE, {}},
    {"SubnormalLeadingCoefficient", {1e-45f, 0, 0, 1}, Fault::OutOfRange, TRIPLE, {}},
    // Q * Q close to the largest Real still fits; a little more does not.
    {"LargeButFitting", {1, 0, 0, -3.6e19f}, NONE, PAIR, {"3301929", "-1650964", "2859554"}},
    {"JustBeyondFitting", {1, 0, 0, -3.7e19f}, Fault::OutOfRange, TRIPLE, {}},
    // a * 3 overflows, which would make b / (a * 3) and c / (a * 3) zero and drop b and c.
    {"LeadingCoefficientTimesThreeOverflows", {3e38f, 3e38f, 0, 0}, Fault::OutOfRange, TRIPLE, {}},
    {"LeadingCoefficientTimesThreeOverflowsAllFour",
     {2e38f, -2e38f, -2e38f, 2e38f},
     Fault::OutOfRange,
     TRIPLE,
     {}},
    {"NegativeLeadingCoefficientTimesThreeOverflows",
     {-1.2e38f, 1, 0, 0},
     Fault::OutOfRange,
     TRIPLE,
     {}},
    // The largest a whose triple still fits keeps b and c; the next Real up does not fit.
    {"LargestLeadingCoefficientWhoseTripleFits",
     {1.13427449e38f, 1.13427449e38f, 0, 0},
     NONE,
     DOUBLE,
     {"-1", "0"}},
    {"JustBeyondTheLargestLeadingCoefficient",
     {1.13427459e38f, 1.13427459e38f, 0, 0},
     Fault::OutOfRange,
     TRIPLE,
     {}},
};

class Solve : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Solve, GivesThePatternAndThePrintedValues) {
  const AnswerCase& c = GetParam();
  const Answer answer = solve(c.coefficients);
  ASSERT_EQ(answer.fault, c.fault);
  if (c.fault != Fault::None) {
    return;
  }
  EXPECT_EQ(answer.pattern, c.pattern);
  std::vector<std::string> values;
  for (std::size_t k = 0; k < c.values.size(); ++k) {
    values.push_back(shown(answer.values[k]));
  }
  EXPECT_EQ(values, c.values);
}

INSTANTIATE_TEST_SUITE_P(Cases, Solve, ::testing::ValuesIn(ANSWER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Reduction and classification, bit for bit
// ---------------------------------------------------

TEST(ReduceCubic, RoundsEveryStepInOrder) {
  struct Case {
    Coefficients coefficients;
    std::uint32_t s, c3, P, Q, disc;
  };
  const Case cases[] = {
      // s = -2, c3 = 11/3, P = -1/3, Q = 0, disc = -1/27, each as the steps round them.
      {{1, -6, 11, -6}, 0xC0000000, 0x406AAAAB, 0xBEAAAAA8, 0x00000000, 0xBD17B41F},
      // Q and disc are pure rounding noise here, so any merged or reordered step shows.
      {{1, -0.3f, 0.03f, -0.001f}, 0xBDCCCCCD, 0x3C23D70A, 0xB0800000, 0xAF000000, 0x1E7FFFFF},
      {{1, 26, 220, 600}, 0x410AAAAB, 0x4292AAAB, 0xBFE38E40, 0xC017B400, 0xB8560000},
      {{1, 85, 1287, 5427}, 0x41E2AAAB, 0x43D68000, 0xC3BAE390, 0x45E1D2FA, 0xC0800000},
  };
  for (const Case& c : cases) {
    const ReducedCubic r = reduce_cubic(c.coefficients);
    SCOPED_TRACE(::testing::Message() << c.coefficients.a << "," << c.coefficients.b << ","
                                      << c.coefficients.c << "," << c.coefficients.d);
    EXPECT_EQ(bits(r.s), c.s);
    EXPECT_EQ(bits(r.c3), c.c3);
    EXPECT_EQ(bits(r.P), c.P);
    EXPECT_EQ(bits(r.Q), c.Q);
    EXPECT_EQ(bits(r.disc), c.disc);
  }
}

TEST(ClassifyRoots, SnapsOnlyMagnitudesStrictlyBelowTheThreshold) {
  const Real below = std::nextafter(EPS, 0.0f);
  struct Case {
    Real disc;
    RootCase root_case;
    Real snapped;
  };
  const Case cases[] = {
      {EPS, RootCase::OneRealComplexPair, EPS},  // equal to the threshold: kept
      {-EPS, RootCase::ThreeDistinctReal, -EPS},   {below, RootCase::RepeatedReal, 0},
      {-below, RootCase::RepeatedReal, 0},         {-0.0f, RootCase::RepeatedReal, 0},
      {-4.0f, RootCase::ThreeDistinctReal, -4.0f}, {1e30f, RootCase::OneRealComplexPair, 1e30f},
  };
  for (const Case& c : cases) {
    ReducedCubic reduced{.disc = c.disc};
    EXPECT_EQ(classify_roots(reduced), c.root_case) << c.disc;
    EXPECT_EQ(bits(reduced.disc), bits(c.snapped)) << c.disc;
  }
}

// ---- The small real functions, bit for bit ------------------------------------------------------

TEST(RoundRoot, RoundsToTheNearestRealOfAMultipleOfEps) {
  struct Case {
    Real y;
    Real s;
    std::uint32_t result;
  };
  const Case cases[] = {
      {0, -2, 0x40000000},           // a triple root's value is -s
      {63, 0, 0x427C0000},           // 63 exactly
      {64, 0, 0x42800001},           // 64.0000076: one ulp high, from 64 to 127
      {127, 0, 0x42FE0001},          // 127.0000076
      {128, 0, 0x43000000},          // 128 exactly: the quotient has passed 2^23
      {-84, 0, 0xC2A7FFFE},          // -83.999985: two ulps high, from -104 to -84
      {-104, 0, 0xC2CFFFFE},         // -103.999985
      {-105, 0, 0xC2D20000},         // -105 exactly
      {0.000025f, 0, 0x37FBA882},    // the half step goes up: 3 * EPS, printed 0.00003
      {-0.000025f, 0, 0xB7A7C5AC},   // and up for negatives too: -2 * EPS, printed -0.00002
      {-0.8729833f, 0, 0xBF5F7B9E},  // -0.87298, not -0.87297
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits(round_root(c.y, c.s)), c.result) << "round_root(" << c.y << ", " << c.s << ")";
  }
}

TEST(ArcCos, FollowsTheStepsInsideAndTakesTheLimitOnAndBeyondOne) {
  struct Case {
    Real X;
    std::uint32_t angle;
  };
  const Case cases[] = {
      {0, 0x3FC90FD8},                      // 1.5707960: HALF_PI_APPROX narrowed
      {0.5f, 0x3F860A8F},                   // 1.0471972
      {-0.5f, 0x40060A90},                  // 2.0943947
      {1, 0x00000000},                      // would divide by zero
      {from_bits(0x3F800001), 0x00000000},  // 1.0000001: would take the root of a negative
      {-1, bits(PI_APPROX)},                // 3.1415930
      {from_bits(0xBF800001), bits(PI_APPROX)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits(arc_cos(c.X)), c.angle) << "arc_cos(" << c.X << ")";
  }
}

TEST(CubeRoot, KeepsTheSignAndUsesTheRoundedExponent) {
  struct Case {
    Real x;
    Real root;
  };
  const Case cases[] = {
      {0, 0},   {-1, -1}, {8, 2},
      {-8, -2}, {27, 3},  {1e6f, from_bits(0x42C80002)},  // 100.000015: ONE_THIRD lies above 1/3
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits(cube_root(c.x)), bits(c.root)) << "cube_root(" << c.x << ")";
  }
}

}  // namespace
}  // namespace cubic
