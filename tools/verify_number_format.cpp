// verify_number_format: proves the console's number format equal, character for character, to
// the same format made from the library's correctly rounded conversion (number_format_reference.
// hpp), for every finite Real: all 2^32 bit patterns, of which the 2^24 infinities and NaNs are
// left out, as the solver never writes one.
//
//   verify_number_format [--threads N]    (default and at most: 8 threads)
//
// Prints the patterns checked, the mismatches (the first few of them) and the time; exits with
// status 1 when any text differs.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "numbers/number_format.hpp"
#include "tools/number_format_reference.hpp"

namespace {

constexpr unsigned MAX_THREADS = 8;
constexpr std::uint64_t PATTERNS = std::uint64_t{1} << 32;
constexpr std::uint64_t CHUNK = std::uint64_t{1} << 20;

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = MAX_THREADS;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--threads" && i + 1 < argc) {
      threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: verify_number_format [--threads N]\n");
      return 2;
    }
  }
  threads = std::clamp(threads, 1u, MAX_THREADS);
  std::printf("verify_number_format: every finite Real, %u threads\n", threads);
  const auto start = std::chrono::steady_clock::now();

  std::atomic<std::uint64_t> next_chunk{0};
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::mutex print;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      std::uint64_t mine = 0;
      char text[cubic::detail::NUMBER_TEXT_ROOM];
      for (;;) {
        const std::uint64_t from = next_chunk.fetch_add(CHUNK);
        if (from >= PATTERNS) {
          break;
        }
        for (std::uint64_t p = from; p < from + CHUNK; ++p) {
          const auto value = std::bit_cast<cubic::Real>(static_cast<std::uint32_t>(p));
          if (!std::isfinite(value)) {
            continue;
          }
          ++mine;
          const std::string_view ours(text, cubic::detail::format_number(value, text));
          const std::string expected = cubic::reference::number_text(value);
          if (ours != expected && mismatches++ < 10) {
            const std::lock_guard<std::mutex> lock(print);
            std::printf("  0x%08x: \"%.*s\", expected \"%s\"\n", static_cast<unsigned>(p),
                        static_cast<int>(ours.size()), ours.data(), expected.c_str());
          }
        }
      }
      checked += mine;
    });
  }
  for (std::thread& t : pool) {
    t.join();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%llu finite patterns checked, %llu mismatches, %.1f s\n",
              static_cast<unsigned long long>(checked.load()),
              static_cast<unsigned long long>(mismatches.load()), took.count());
  return mismatches == 0 && checked == PATTERNS - (std::uint64_t{1} << 24) ? 0 : 1;
}
