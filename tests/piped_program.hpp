// Runs the program itself with piped standard input and output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cubic::testing {

// The path of the program under test, set by the build.
inline constexpr const char* PROGRAM = CUBIC_PROGRAM;

struct Finished {
  std::string output;     // all that the program wrote to standard output (as far as it was read)
  std::string errors;     // and to standard error
  int status;             // its exit status, or 128 + the signal that ended it
  long peak_kib;          // with hold_input_until: the program's peak resident memory then, in KiB
  int signal_number = 0;  // the signal that ended it, 0 when it exited
};

struct PipedRun {
  // The program's arguments.
  std::vector<std::string> arguments;
  // A command that runs the program (valgrind, say), placed before the program's path.
  std::vector<std::string> wrapper;
  // Standard output is read this far and then closed, as by a reader that went away.
  std::size_t read_output_up_to = std::string::npos;
  // When not empty: the input is closed only once the output ends with this text, and the
  // program's peak memory is read just before.
  std::string hold_input_until;
  // Sent once the output ends with hold_input_until and the program waits for more input, before
  // the input is closed.
  std::string later_input;
  // Standard input and output are left non-blocking (O_NONBLOCK), as a parent may leave them.
  bool nonblocking = false;
  // The output is read with a pause before each read, as by a reader slower than the program.
  bool slow_reader = false;
  // Standard error is the same pipe as standard output (2>&1), read into `output` with it.
  bool errors_into_output = false;
};

// The peak resident memory of the process `pid` since it started (VmHWM), in KiB. Unlike the
// rusage that wait reports, it leaves out the copy of the test process that the program began as.
long peak_memory_kib(int pid);

// Feeds `input` to the program's standard input, then closes it, and waits for the program.
Finished run_piped(std::string_view input, const PipedRun& how = {});

}  // namespace cubic::testing
