#include "console/terminal/wide_integer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace cubic {
namespace {

using detail::WideInteger;

#ifdef __SIZEOF_INT128__
// On a 64-bit machine the compiler's own 128-bit integer is the reference for every operation,
// on random operands of every size: full width, and shifted down to any width, where carries,
// borrows and the division's last steps differ.
__extension__ typedef unsigned __int128 Reference;

Reference reference(WideInteger x) {
  return Reference{static_cast<std::uint64_t>(x >> 64)} << 64 | static_cast<std::uint64_t>(x);
}

WideInteger wide(Reference x) {
  return WideInteger{static_cast<std::uint64_t>(x >> 64)} << 64 |
         WideInteger{static_cast<std::uint64_t>(x)};
}

TEST(WideInteger, AgreesWithTheCompilersOwnOnRandomOperands) {
  std::mt19937_64 random(20261222);
  const auto operand = [&] {
    const Reference full = Reference{random()} << 64 | random();
    return full >> (random() % 128);
  };
  int differences = 0;
  for (int round = 0; round < 200000; ++round) {
    const Reference a = operand();
    const Reference b = operand() | 1;  // a divisor is never 0
    const int shift = static_cast<int>(random() % 128);
    const WideInteger x = wide(a);
    const WideInteger y = wide(b);
    const bool same = reference(x + y) == a + b && reference(x - y) == a - b &&
                      reference(x * y) == a * b && reference(x / y) == a / b &&
                      reference(x % y) == a % b && reference(x << shift) == a << shift &&
                      reference(x >> shift) == a >> shift && reference(x & y) == (a & b) &&
                      reference(x | y) == (a | b) && (x < y) == (a < b) && (x == y) == (a == b);
    if (!same && differences++ == 0) {
      ADD_FAILURE() << "first difference in round " << round;
    }
  }
  EXPECT_EQ(differences, 0);
}
#endif

// The edges, on every machine: carries across the halves, and the products and quotients of the
// number format's largest powers.
TEST(WideInteger, CarriesAcrossItsHalves) {
  const WideInteger top = WideInteger{1} << 127;
  const WideInteger all = (top - 1) | top;
  EXPECT_EQ(all + 1, WideInteger{0});
  EXPECT_EQ(WideInteger{0} - 1, all);
  EXPECT_EQ(WideInteger{~std::uint64_t{0}} + 1, WideInteger{1} << 64);
  EXPECT_EQ((WideInteger{1} << 64) - 1, WideInteger{~std::uint64_t{0}});
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1.
  const WideInteger max64 = ~std::uint64_t{0};
  EXPECT_EQ(max64 * max64, (WideInteger{0} - (WideInteger{1} << 65)) + 1);
  EXPECT_EQ((max64 * max64) / max64, max64);
  EXPECT_EQ((max64 * max64 + 5) % max64, WideInteger{5});
  EXPECT_EQ(all >> 127, WideInteger{1});
  EXPECT_TRUE((WideInteger{1} << 64) > WideInteger{~std::uint64_t{0}});
}

}  // namespace
}  // namespace cubic
