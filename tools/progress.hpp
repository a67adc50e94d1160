// A progress line for long runs on many threads, kept apart from the work it reports on.
#pragma once

#include <atomic>
#include <cstdint>

namespace cubic::tools {

// Shows how much of `total` the workers have counted into `done`, on standard error, until it is
// all done: on a terminal one line redrawn four times a second, in a log a line every ten
// seconds. Returns when done reaches total, the line cleared from a terminal.
void show_progress(const char* name, std::uint64_t total, const std::atomic<std::uint64_t>& done);

}  // namespace cubic::tools
