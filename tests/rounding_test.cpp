// The correctly rounded functions: named bit patterns, properties over every Real, and the slow
// path's behaviour towards its callers (exponent range, threads). The comparison of every input
// with MPFR is the job of tools/verify_rounding; its sampled mode runs with these tests.
#include "console/arithmetic/rounding.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <thread>
#include <vector>

#include "all_reals.hpp"
#include "bits.hpp"
#include "console/arithmetic/arithmetic.hpp"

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
// ones; the rows marked "narrowed double" are inputs where the platform's double result, narrowed,
// is one Real off (glibc 2.36), so the rounding test has to send them to the slow path.
const Case CASES[] = {
    {"atan(+0) keeps the sign", real_atan, 0x00000000, 0x00000000},
    {"atan(-0) keeps the sign", real_atan, 0x80000000, 0x80000000},
    {"atan of the smallest subnormal is itself", real_atan, 0x00000001, 0x00000001},
    {"atan(1) is pi/4", real_atan, 0x3F800000, 0x3F490FDB},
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
    // narrowed double: each of these is one Real off when glibc's double result is narrowed.
    {"atan(0.0690520033), narrowed double", real_atan, 0x3D8D6B23, 0x3D8D31C3},
    {"atan(-0.0690520033), narrowed double", real_atan, 0xBD8D6B23, 0xBD8D31C3},
    {"cos(1.10046776E19), narrowed double", real_cos, 0x5F18B878, 0x3F7F14BB},
    {"cos(1.72699834E20), narrowed double", real_cos, 0x6115CB11, 0x3F78142F},
    {"pow(3.41551388E-27), narrowed double", real_pow_one_third, 0x13874D6D, 0x30CEFADD},
    {"pow(1.97998571), narrowed double", real_pow_one_third, 0x3FFD702C, 0x3FA0BAEB},
    {"pow(13475.5), narrowed double", real_pow_one_third, 0x46528E00, 0x41BE5F73},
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

// ---- The slow path ------------------------------------------------------------------------------

struct SlowPath {
  const char* name;
  RealFunction slow;
  RealFunction full;
  bool negative_inputs;
};

const SlowPath SLOW_PATHS[] = {
    {"atan", detail::slow_atan, real_atan, true},
    {"cos", detail::slow_cos, real_cos, true},
    {"pow", detail::slow_pow_one_third, real_pow_one_third, false},
};

// Inputs across the domain of a function, from subnormals to the largest Real, both signs where
// the domain has them.
std::vector<Real> spread_inputs(const SlowPath& p) {
  std::vector<Real> inputs;
  for (std::uint32_t exponent = 0; exponent <= 254; exponent += 3) {
    for (std::uint32_t significand : {0x000001u, 0x2AAAABu, 0x555555u, 0x7FFFFFu}) {
      const Real x = from_bits((exponent << 23) | significand);
      inputs.push_back(x);
      if (p.negative_inputs) {
        inputs.push_back(-x);
      }
    }
  }
  return inputs;
}

// The slow path's results on spread_inputs, as bits.
std::vector<std::uint32_t> slow_results(const SlowPath& p) {
  std::vector<std::uint32_t> results;
  for (Real x : spread_inputs(p)) {
    results.push_back(bits(p.slow(x)));
  }
  return results;
}

// The two paths must agree wherever the fast path decides, which is almost everywhere: this runs
// the slow path over every range, subnormal arguments and huge cosine arguments included.
TEST(SlowPath, AgreesWithTheFastPathOverEveryRange) {
  for (const SlowPath& p : SLOW_PATHS) {
    for (Real x : spread_inputs(p)) {
      EXPECT_EQ(bits(p.slow(x)), bits(p.full(x))) << p.name << "(" << x << ")";
    }
  }
}

// Sets an MPFR exponent range for the life of the object, as a caller of its own would.
class CallerRange {
 public:
  CallerRange(mpfr_exp_t emin, mpfr_exp_t emax) : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
  }
  CallerRange(const CallerRange&) = delete;
  CallerRange& operator=(const CallerRange&) = delete;
  ~CallerRange() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }

 private:
  mpfr_exp_t emin_;
  mpfr_exp_t emax_;
};

TEST(SlowPath, UsesItsOwnExponentRangeAndRestoresTheCallers) {
  for (const SlowPath& p : SLOW_PATHS) {
    const std::vector<std::uint32_t> expected = slow_results(p);
    // A caller's range far too narrow for binary32: the results must not depend on it.
    const CallerRange narrow(-20, 20);
    EXPECT_EQ(slow_results(p), expected) << p.name;
    EXPECT_EQ(mpfr_get_emin(), -20) << p.name;
    EXPECT_EQ(mpfr_get_emax(), 20) << p.name;
  }
}

TEST(SlowPath, GivesTheSameBitsOnManyThreadsAtOnce) {
  for (const SlowPath& p : SLOW_PATHS) {
    const std::vector<std::uint32_t> expected = slow_results(p);
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 20;  // long enough for the threads to overlap
    std::vector<int> wrong(THREADS, 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < THREADS; ++t) {
      pool.emplace_back([&, t] {
        for (int round = 0; round < ROUNDS; ++round) {
          wrong[t] += slow_results(p) != expected;
        }
        // MPFR keeps caches (of pi, for the cosine) per thread; a thread that ends must free its
        // own.
        mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
      });
    }
    for (std::thread& t : pool) {
      t.join();
    }
    for (int t = 0; t < THREADS; ++t) {
      EXPECT_EQ(wrong[t], 0) << p.name << ", thread " << t;
    }
  }
}

}  // namespace
}  // namespace cubic
