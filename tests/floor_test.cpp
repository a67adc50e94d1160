// The exact operations of the arithmetic that replace library calls on the solver's hot path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "all_reals.hpp"
#include "arithmetic/arithmetic.hpp"
#include "bits.hpp"

namespace cubic {
namespace {

using testing::bits;
using testing::from_bits;

// real_floor must agree with the library's floor on every one of the 2^32 bit patterns, signs of
// zero included; NaN stays NaN.
TEST(RealFloor, AgreesWithTheLibraryOnEveryReal) {
  const testing::Failures failures = testing::failing_patterns([](std::uint32_t pattern) {
    const Real x = from_bits(pattern);
    const Real ours = real_floor(x);
    return std::isnan(x) ? std::isnan(ours) : bits(ours) == bits(std::floor(x));
  });
  EXPECT_TRUE(failures.none()) << failures;
}

// real_sign is -1, 0 or 1 as the comparisons with zero say, bit for bit: both zeros and every NaN
// give +0.
TEST(RealSign, IsMinusOneZeroOrOneOnEveryReal) {
  const testing::Failures failures = testing::failing_patterns([](std::uint32_t pattern) {
    const Real x = from_bits(pattern);
    const Real expected = x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
    return bits(real_sign(x)) == bits(expected);
  });
  EXPECT_TRUE(failures.none()) << failures;
}

}  // namespace
}  // namespace cubic
