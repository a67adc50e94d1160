// The correctly rounded functions: named bit patterns, properties over every Real, and the slow
// path's behaviour towards its callers (exponent range, threads). The comparison of every input
// with MPFR is the job of tools/verify_rounding; its sampled mode runs with these tests.
#include "arithmetic/rounding.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "all_reals.hpp"
#include "arithmetic/arithmetic.hpp"
#include "arithmetic/atan_exceptions.hpp"
#include "arithmetic/cos_exceptions.hpp"
#include "arithmetic/pow_one_third_exceptions.hpp"
#include "bits.hpp"

namespace cubic {
namespace {

using testing::bits;
using testing::from_bits;

using RealFunction = Real (*)(Real);

struct Case {
  const char* name;
  RealFunction function;
  std::uint32_t input;
  std::uint32_t result;
};

// Results that callers rely on, as exact bits. The expected values are MPFR's correctly rounded
// ones. The rows marked "narrowed double" are inputs where the fast path's double, narrowed, is
// one Real off, so only the exception table gives them right; those marked "platform" are where
// glibc's double function, narrowed, is one Real off, and "near a midpoint" where an earlier
// kernel's was.
const Case CASES[] = {
    {"atan(+0) keeps the sign", real_atan, 0x00000000, 0x00000000},
    {"atan(-0) keeps the sign", real_atan, 0x80000000, 0x80000000},
    {"atan of the smallest subnormal is itself", real_atan, 0x00000001, 0x00000001},
    {"atan(1) is pi/4", real_atan, 0x3F800000, 0x3F490FDB},
    {"atan of the Real below 1, the last of the inner coefficients", real_atan, 0x3F7FFFFF,
     0x3F490FDA},
    {"atan of the Real above 1, past the switch to pi/2 - atan(1/x)", real_atan, 0x3F800001,
     0x3F490FDC},
    {"atan(+inf), which the solver takes of X / 0 at X = 1, is pi/2", real_atan, 0x7F800000,
     0x3FC90FDB},
    {"atan(-inf) is -pi/2", real_atan, 0xFF800000, 0xBFC90FDB},
    {"atan of the largest Real is pi/2", real_atan, 0x7F7FFFFF, 0x3FC90FDB},
    {"atan of the most negative Real is -pi/2", real_atan, 0xFF7FFFFF, 0xBFC90FDB},
    {"cos(+0)", real_cos, 0x00000000, 0x3F800000},
    {"cos(-0)", real_cos, 0x80000000, 0x3F800000},
    {"cos(2^-12) lies just above the midpoint below 1", real_cos, 0x39800000, 0x3F800000},
    {"cos(2^-12 + 2^-35) lies just below it", real_cos, 0x39800001, 0x3F7FFFFF},
    {"cos of the Real nearest pi", real_cos, 0x40490FDB, 0xBF800000},
    {"cos of the Real nearest pi/2", real_cos, 0x3FC90FDB, 0xB33BBD2E},
    {"cos of the largest Real", real_cos, 0x7F7FFFFF, 0x3F5A5F96},
    {"pow(+0)", real_pow_one_third, 0x00000000, 0x00000000},
    {"pow(-0) is +0", real_pow_one_third, 0x80000000, 0x00000000},
    {"pow(1)", real_pow_one_third, 0x3F800000, 0x3F800000},
    {"pow(8) is 2 despite ONE_THIRD > 1/3", real_pow_one_third, 0x41000000, 0x40000000},
    {"pow(1E6) shows ONE_THIRD > 1/3", real_pow_one_third, 0x49742400, 0x42C80002},
    {"pow of the smallest subnormal", real_pow_one_third, 0x00000001, 0x26A1450D},
    {"pow of the largest Real", real_pow_one_third, 0x7F7FFFFF, 0x54CB3001},
    {"pow(+inf) is +inf", real_pow_one_third, 0x7F800000, 0x7F800000},
    {"atan(0.0690520033), platform", real_atan, 0x3D8D6B23, 0x3D8D31C3},
    {"atan(-0.0690520033), platform", real_atan, 0xBD8D6B23, 0xBD8D31C3},
    {"cos(1.10046776E19), narrowed double", real_cos, 0x5F18B878, 0x3F7F14BB},
    {"cos(-1.72699834E20), narrowed double", real_cos, 0xE115CB11, 0x3F78142F},
    {"cos(4.43949611E34), near a midpoint", real_cos, 0x7908CD73, 0x3F798BB5},
    {"pow(2.10283221E-31), near a midpoint", real_pow_one_third, 0x0C887B4B, 0x2E82C451},
    {"pow(3.41551388E-27), narrowed double", real_pow_one_third, 0x13874D6D, 0x30CEFADD},
    {"pow(1.97998571), narrowed double", real_pow_one_third, 0x3FFD702C, 0x3FA0BAEB},
    {"pow(13475.5), near a midpoint", real_pow_one_third, 0x46528E00, 0x41BE5F73},
    {"pow(7.57651747E17), near a midpoint", real_pow_one_third, 0x5D283B84, 0x495E9180},
};

TEST(CorrectRounding, GivesTheNamedBitPatterns) {
  for (const Case& c : CASES) {
    EXPECT_EQ(bits(c.function(from_bits(c.input))), c.result) << c.name;
  }
}

// ---- Over every Real
// ------------------------------------------------------------------------------
//
// Rounding to nearest is monotone and symmetric, so the correctly rounded value of an odd function
// is odd, of an even function even, and of an increasing function non-decreasing. Checked on
// every finite Real, these catch a fault in any branch of the fast paths, the rounding test or the
// slow path that the named patterns above miss, without a reference.

constexpr std::uint32_t LARGEST_REAL = 0x7F7FFFFF;
constexpr std::uint32_t BELOW_PI = 0x40490FDA;  // 3.14159250, the last Real below pi

TEST(CorrectRounding, AtanIsOddAndIncreasingOnEveryReal) {
  const testing::Failures failures = testing::failing_patterns(
      [](std::uint32_t p) {
        const Real x = from_bits(p);
        const Real y = real_atan(x);
        return bits(real_atan(-x)) == bits(-y) &&
               (p == LARGEST_REAL || y <= real_atan(from_bits(p + 1)));
      },
      0, LARGEST_REAL);
  EXPECT_TRUE(failures.none()) << failures;
}

TEST(CorrectRounding, CosIsEvenOnEveryRealAndFallsFromZeroToPi) {
  const testing::Failures failures = testing::failing_patterns(
      [](std::uint32_t p) {
        const Real x = from_bits(p);
        const Real y = real_cos(x);
        return bits(real_cos(-x)) == bits(y) && (p >= BELOW_PI || y >= real_cos(from_bits(p + 1)));
      },
      0, LARGEST_REAL);
  EXPECT_TRUE(failures.none()) << failures;
}

TEST(CorrectRounding, PowIsIncreasingOnEveryReal) {
  const testing::Failures failures = testing::failing_patterns(
      [](std::uint32_t p) {
        return p == LARGEST_REAL ||
               real_pow_one_third(from_bits(p)) <= real_pow_one_third(from_bits(p + 1));
      },
      0, LARGEST_REAL);
  EXPECT_TRUE(failures.none()) << failures;
}

// ---- The exception tables
// ------------------------------------------------------------------------

struct Table {
  const char* name;
  RealFunction function;
  double (*fast_double)(Real);
  std::span<const detail::Exception> rows;
  bool negative_inputs;
};

const Table TABLES[] = {
    {"atan", real_atan, detail::fast_double_atan, detail::ATAN_EXCEPTIONS, true},
    {"cos", real_cos, detail::fast_double_cos, detail::COS_EXCEPTIONS, true},
    {"pow", real_pow_one_third, detail::fast_double_pow_one_third, detail::POW_ONE_THIRD_EXCEPTIONS,
     false},
};

bool refused(const Table& t, Real x) {
  return !detail::round_if_determined(t.fast_double(x));
}

// A row is read only when the rounding test refuses its input; the lookup needs them sorted.
TEST(ExceptionTable, IsSortedAndEveryRowIsUsedAndAnswered) {
  for (const Table& t : TABLES) {
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      const detail::Exception& row = t.rows[i];
      if (i > 0) {
        EXPECT_LT(t.rows[i - 1].input, row.input) << t.name << " row " << i;
      }
      EXPECT_TRUE(refused(t, from_bits(row.input))) << t.name << std::hex << " 0x" << row.input;
      EXPECT_EQ(bits(t.function(from_bits(row.input))), row.result)
          << t.name << std::hex << " 0x" << row.input;
    }
  }
}

// After any change to a kernel the tables must be written anew: every input that the rounding
// test refuses must have its row.
TEST(ExceptionTable, HasARowForEveryInputThatTheRoundingTestRefuses) {
  for (const Table& t : TABLES) {
    const testing::Failures failures = testing::failing_patterns([&t](std::uint32_t p) {
      const Real x = from_bits(p);
      // Yes, we're comparing floats for equality: a zero base of the power never gets there.
      if (std::isnan(x) || std::isinf(x) || (!t.negative_inputs && (x < 0 || x == 0)) ||
          !refused(t, x)) {
        return true;
      }
      return std::binary_search(
          t.rows.begin(), t.rows.end(), detail::Exception{p, 0},
          [](const detail::Exception& a, const detail::Exception& b) { return a.input < b.input; });
    });
    EXPECT_TRUE(failures.none()) << t.name << ": " << failures;
  }
}

}  // namespace
}  // namespace cubic
