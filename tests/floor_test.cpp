#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "console/arithmetic/arithmetic.hpp"

namespace cubic {
namespace {

// real_floor replaces the library's floor on the solver's hot path, so it must agree with it on
// every one of the 2^32 bit patterns, signs of zero included. Spread over the cores: a few
// seconds of work in all.
TEST(RealFloor, AgreesWithTheLibraryOnEveryReal) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::uint64_t> differences{0};
  std::atomic<std::uint32_t> first{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (std::uint64_t pattern = t; pattern <= 0xFFFFFFFF; pattern += threads) {
        const Real x = std::bit_cast<Real>(static_cast<std::uint32_t>(pattern));
        const Real ours = real_floor(x);
        const bool same = std::isnan(x) ? std::isnan(ours)
                                        : std::bit_cast<std::uint32_t>(ours) ==
                                              std::bit_cast<std::uint32_t>(std::floor(x));
        if (!same && differences++ == 0) {
          first = static_cast<std::uint32_t>(pattern);
        }
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  EXPECT_EQ(differences, 0u) << "first at pattern 0x" << std::hex << first;
}

}  // namespace
}  // namespace cubic
