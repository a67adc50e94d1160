/*
 * Polls the workers' shared counter from the calling thread, which stays blocked here until the
 * count reaches the total.
 */
#include "progress.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace cubic::tools {

void show_progress(const char* name, std::uint64_t total, const std::atomic<std::uint64_t>& done) {
  const bool terminal = isatty(STDERR_FILENO) != 0;
  const auto start = std::chrono::steady_clock::now();
  auto last_line = start;
  while (done.load() < total) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const auto now = std::chrono::steady_clock::now();
    // Skipping only the print keeps the 250 ms polling, so a log run still returns soon after the
    // work ends.
    if (!terminal && now - last_line < std::chrono::seconds(10)) {
      continue;
    }
    last_line = now;
    // One snapshot, so that percentage and count agree; it may already equal total and print 100.0
    // %.
    const std::uint64_t d = done.load();
    std::fprintf(stderr, "%s%s: %5.1f %% (%llu of %llu), %.0f s%s", terminal ? "\r" : "", name,
                 100.0 * static_cast<double>(d) / static_cast<double>(total),
                 static_cast<unsigned long long>(d), static_cast<unsigned long long>(total),
                 std::chrono::duration<double>(now - start).count(), terminal ? "" : "\n");
  }
  if (terminal) {
    std::fprintf(stderr, "\r\033[K");
  }
}

}  // namespace cubic::tools
