// A Real as its bit pattern and back, for tests that pin results bit for bit.
#pragma once

#include <bit>
#include <cstdint>

#include "arithmetic/real.hpp"

namespace cubic::testing {

inline std::uint32_t bits(Real value) {
  return std::bit_cast<std::uint32_t>(value);
}

inline Real from_bits(std::uint32_t pattern) {
  return std::bit_cast<Real>(pattern);
}

}  // namespace cubic::testing
