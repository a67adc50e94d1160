// Sweeps over every Real: a predicate run on each of the 2^32 bit patterns, spread over all cores.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace cubic::testing {

// The patterns for which a sweep's predicate failed: how many, and the lowest of them.
struct Failures {
  static constexpr std::size_t KEPT = 16;
  std::uint64_t count = 0;
  std::vector<std::uint32_t> lowest;  // sorted, at most KEPT

  bool none() const { return count == 0; }
};

inline std::ostream& operator<<(std::ostream& out, const Failures& failures) {
  out << failures.count << " patterns fail";
  const char* separator = ", the lowest: ";
  for (std::uint32_t pattern : failures.lowest) {
    out << separator << "0x" << std::hex << pattern << std::dec;
    separator = ", ";
  }
  return out;
}

// Runs holds(pattern) for every pattern from first to last (both included; by default all 2^32)
// on all cores and returns the patterns where it is false. holds is called from many threads at
// once, so it must not change shared state.
template <typename Holds>
Failures failing_patterns(Holds holds, std::uint32_t first = 0, std::uint32_t last = 0xFFFFFFFF) {
  constexpr std::uint64_t CHUNK = 1 << 16;  // patterns a thread takes at a time
  const std::uint64_t end = std::uint64_t{last} + 1;
  std::atomic<std::uint64_t> next{first};
  std::mutex mutex;
  Failures all;
  auto work = [&] {
    Failures mine;
    for (std::uint64_t begin; (begin = next.fetch_add(CHUNK)) < end;) {
      for (std::uint64_t p = begin; p < std::min(begin + CHUNK, end); ++p) {
        const auto pattern = static_cast<std::uint32_t>(p);
        if (!holds(pattern)) {
          ++mine.count;
          if (mine.lowest.size() < Failures::KEPT) {
            mine.lowest.push_back(pattern);  // the chunks come in rising order
          }
        }
      }
    }
    const std::lock_guard<std::mutex> guard(mutex);
    all.count += mine.count;
    all.lowest.insert(all.lowest.end(), mine.lowest.begin(), mine.lowest.end());
  };
  std::vector<std::thread> workers(std::max(1u, std::thread::hardware_concurrency()));
  for (std::thread& worker : workers) {
    worker = std::thread(work);
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  std::sort(all.lowest.begin(), all.lowest.end());
  all.lowest.resize(std::min(all.lowest.size(), Failures::KEPT));
  return all;
}

}  // namespace cubic::testing
