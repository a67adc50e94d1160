// The program at the limits a parent may set: an address space too small for the exact solver's
// whole numbers, and a small stack. Each ends as the program promises: one line and the status 1,
// or the signal, with what the session showed before it kept and the terminal as it was found.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "tests/piped_program.hpp"
#include "tests/terminal_session.hpp"
#include "tests/terminal_steps.hpp"

namespace cubic {
namespace {

using testing::PROMPT;
using testing::TerminalSession;

#ifndef CUBIC_SANITIZED  // the sanitizers' own memory and stack are far beyond these limits

// A near-triple root given to 996 characters, which the exact solver settles only in long whole
// numbers.
const std::string NEAR_TRIPLE = "1,-3,3,-1." + std::string(985, '0') + "1";

testing::PipedRun exact_under(const std::string& limit) {
  testing::PipedRun run;
  run.wrapper = {"/bin/sh", "-c", limit + " && exec \"$0\" \"$@\""};
  run.arguments = {"--exact"};
  return run;
}

// Under address-space limits from where the program cannot be loaded to beyond where it solves
// the line, each run either gives the whole session, or ends with one line and the status 1 and
// all that the session showed before it written out; GMP's own abort (134) never shows. Some runs
// must run short within the solver's whole numbers, behind the echo of the line.
TEST(ExactLimits, OutOfMemoryInTheWholeNumbersIsOneLineAndTheStatus1) {
  const std::string input = NEAR_TRIPLE + "\nn\n";
  const testing::Finished whole = testing::run_piped(input, exact_under("true"));
  ASSERT_EQ(whole.status, 0);
  int short_in_the_solver = 0;
  for (int kib = 3000; kib <= 9000; kib += 16) {
    const testing::Finished run =
        testing::run_piped(input, exact_under("ulimit -v " + std::to_string(kib)));
    if (run.status == 127) {
      continue;  // the loader found no room for the libraries
    }
    if (run.status == 0) {
      EXPECT_EQ(run.output, whole.output) << kib << " KiB";
      continue;
    }
    EXPECT_EQ(run.status, 1) << kib << " KiB: " << run.errors;
    EXPECT_EQ(run.errors, "cubic: out of memory\n") << kib << " KiB";
    EXPECT_TRUE(whole.output.starts_with(run.output)) << kib << " KiB";
    short_in_the_solver += run.output.find(NEAR_TRIPLE + "\n") != std::string::npos ? 1 : 0;
  }
  EXPECT_GT(short_in_the_solver, 0);
}

// Under a stack limit from where the program cannot start to where it solves, a line of 999
// characters typed ahead in --exact, whose whole numbers take the most stack, is either solved,
// or ends the program by SIGSEGV; the terminal is left as it was found either way, even when the
// stack overflowed after the editor had taken it (the prompt was shown), which must happen in
// some runs.
TEST(TerminalLimits, AStackOverflowInTheExactSolverRestoresTheTerminal) {
  const std::string line = "1,-3,3,-1." + std::string(988, '0') + "1";
  int overflowed_at_the_editor = 0;
  for (rlim_t kib = 8; kib <= 32; kib += 4) {
    TerminalSession::Setup setup;
    setup.arguments = {"--exact"};
    setup.in_program = [kib] {
      const rlimit limit{kib * 1024, kib * 1024};
      setrlimit(RLIMIT_STACK, &limit);
    };
    TerminalSession session(setup);
    session.type(line + "\rn");
    const int status = session.finish();
    EXPECT_EQ(session.settings(), session.settings_at_start()) << kib << " KiB";
    if (status == 128 + SIGSEGV) {
      overflowed_at_the_editor += session.screen().find(PROMPT) != std::string::npos ? 1 : 0;
    } else {
      EXPECT_EQ(status, 0) << kib << " KiB";
      EXPECT_NE(session.screen().find("1 real and 2 complex roots:"), std::string::npos);
    }
  }
  EXPECT_GT(overflowed_at_the_editor, 0);
}

#endif

}  // namespace
}  // namespace cubic
