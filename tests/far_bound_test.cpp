// The far-ranging doubles' bound holds the exact value: random chains of sums, differences and
// products of numbers with exponents thousands of bits apart, and cancellations to nothing,
// followed step by step in GMP's exact fractions, and the powers of ten up to those of the
// coefficients' widest scales. A sign that the bound tells must be the exact value's.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "exact/far.hpp"

namespace {

using cubic::exact::Far;

mpq_class power_of_two(long exponent) {
  mpq_class p = 1;
  if (exponent >= 0) {
    mpz_mul_2exp(p.get_num_mpz_t(), p.get_num_mpz_t(), static_cast<mp_bitcnt_t>(exponent));
  } else {
    mpz_mul_2exp(p.get_den_mpz_t(), p.get_den_mpz_t(), static_cast<mp_bitcnt_t>(-exponent));
  }
  return p;
}

// Whether the exact value lies in [value - error, value + error] 2^exponent, and the sign agrees.
::testing::AssertionResult holds(const Far& x, const mpq_class& exact) {
  const mpq_class scale = power_of_two(x.exponent);
  const mpq_class value = mpq_class(x.value) * scale;
  const mpq_class error = mpq_class(x.error) * scale;
  const mpq_class off = abs(exact - value);
  if (off > error) {
    return ::testing::AssertionFailure()
           << "off by " << off.get_d() << " times 2^" << x.exponent << " beyond the bound "
           << x.error << " (value " << x.value << ")";
  }
  const int s = sign(x);
  if (s != cubic::exact::UNDECIDED && s != sgn(exact)) {
    return ::testing::AssertionFailure() << "sign " << s << " for an exact sign " << sgn(exact);
  }
  return ::testing::AssertionSuccess();
}

struct Tracked {
  Far far;
  mpq_class exact;
};

// A whole number of up to 120 bits times 2^shift, its sign at random.
Tracked random_number(std::mt19937_64& random, long widest_shift) {
  mpz_class whole = static_cast<unsigned long>(random() >> (random() % 64));
  whole = (whole << 64) + static_cast<unsigned long>(random() >> 8);
  whole >>= static_cast<mp_bitcnt_t>(random() % 100);
  if (whole == 0) {
    whole = 1;
  }
  if (random() % 2 == 0) {
    whole = -whole;
  }
  const long shift =
      static_cast<long>(random() % static_cast<std::uint64_t>(2 * widest_shift + 1)) - widest_shift;
  Tracked t;
  set_wide(t.far, whole.get_mpz_t());
  t.far.exponent += shift;
  t.exact = mpq_class(whole) * power_of_two(shift);
  return t;
}

TEST(FarBound, HoldsTheExactValueThroughRandomChains) {
  std::mt19937_64 random(20261226);
  for (int chain = 0; chain < 2000; ++chain) {
    // Exponents up to 3000 bits apart: past the point (1000) where a smaller addend is taken up
    // by the bound whole, and within it.
    Tracked x = random_number(random, chain % 2 == 0 ? 3000 : 60);
    ASSERT_TRUE(holds(x.far, x.exact));
    for (int step = 0; step < 8; ++step) {
      Tracked y = random_number(random, chain % 2 == 0 ? 3000 : 60);
      switch (random() % 5) {
        case 0:
          x = {x.far + y.far, x.exact + y.exact};
          break;
        case 1:
          x = {x.far - y.far, x.exact - y.exact};
          break;
        case 2:
          x = {x.far * y.far, x.exact * y.exact};
          break;
        case 3:
          // A near-copy taken away: the difference cancels most or all of the digits.
          y = {x.far * Far{3}, x.exact * 3};
          x = {y.far - x.far - x.far - x.far, y.exact - 3 * x.exact};
          break;
        default:
          x = {7 * x.far, 7 * x.exact};
          break;
      }
      ASSERT_TRUE(holds(x.far, x.exact)) << "chain " << chain << ", step " << step;
    }
  }
}

TEST(FarBound, HoldsTheExactPowersOfTen) {
  for (const long k : {0L, 1L, 22L, 23L, 308L, 309L, 4931L, 9999L, 10000L, 20000L, 39999L}) {
    Far x{1};
    scale_by_power_of_ten(x, k);
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(k));
    EXPECT_TRUE(holds(x, mpq_class(power))) << "10^" << k;
    // Within a few dozen roundings of 2^-53, so that comparisons at far magnitudes keep their
    // digits.
    EXPECT_LT(x.error, 0x1p-46) << "10^" << k;
  }
}

TEST(FarBound, KeepsAnExactZeroExact) {
  const Far zero{0};
  const Far three{3};
  EXPECT_EQ(sign(zero * three + zero), 0);
  EXPECT_EQ(sign(three - three), 0);  // both exact: the difference is a true zero
}

}  // namespace
