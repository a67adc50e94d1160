// The powers of ten held exactly by the machine's number types, one table for each type, for the
// reader of numbers, the layout of a number and the exact solver alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cubic {

namespace detail {

template <typename Number, std::size_t N>
constexpr std::array<Number, N> powers_of_ten() {
  std::array<Number, N> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < N; ++k) {
    powers[k] = powers[k - 1] * 10;
  }
  return powers;
}

}  // namespace detail

// 10^0 to 10^22, each exact as a double (5^22 < 2^53): each step multiplies an exact power by ten
// and rounds nothing.
inline constexpr std::array<double, 23> EXACT_DOUBLE_POWERS_OF_TEN =
    detail::powers_of_ten<double, 23>();

// 10^0 to 10^19, all that 64 bits hold.
inline constexpr std::array<std::uint64_t, 20> POWERS_OF_TEN_64 =
    detail::powers_of_ten<std::uint64_t, 20>();

}  // namespace cubic
