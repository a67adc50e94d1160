// Whole sessions of the program itself, input piped in, the whole output compared exactly.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/piped_program.hpp"
#include "tests/report_texts.hpp"

namespace cubic {
namespace {

using testing::run_piped;

// ---- The screen texts of a pass -----------------------------------------------------------------

const std::string PASS_START = std::string(24, '\n') +
                               "SOLVE A CUBIC EQUATION\n"
                               "     a*x^3 + b*x^2 + c*x + d = 0\n"
                               "\n";
const std::string PROMPT = "Enter a,b,c,d (separated by comma's) : ";
const std::string QUESTION = "Solve another equation? (Y/N) : ";

// One pass as the screen shows it: the start, the typed line (piped lines are echoed), an empty
// line, the report, an empty line and the question.
std::string pass(const std::string& typed, const std::string& report) {
  return PASS_START + PROMPT + typed + "\n\n" + report + "\n" + QUESTION;
}

using testing::COMPLEX_2;
using testing::COMPLEX_MINUS_1;
using testing::DOUBLE_1;
using testing::THREE_123;
using testing::TRIPLE_1;
const std::string REFUSAL = "a=0 : use program KWADRA\n";

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += text;
  }
  return all;
}

struct Session {
  const char* name;
  std::string input;
  std::string screen;
};

void PrintTo(const Session& c, std::ostream* out) {
  *out << c.name;
}

const Session SESSIONS[] = {
    // The worked pass: a refused equation, an ignored key, then n.
    {"RefusalThenIgnoredKeyThenNo", "0,1,2,3\nxn\n", pass("0,1,2,3", REFUSAL) + "no\n"},
    {"EveryReportAndEveryAnswerKey", "1,-6,11,-6\nY\n1,0,-3,2\ny\n1,-3,3,-1\nY\n1,0,0,-8\nN\n",
     pass("1,-6,11,-6", THREE_123) + "yes\n" + pass("1,0,-3,2", DOUBLE_1) + "yes\n" +
         pass("1,-3,3,-1", TRIPLE_1) + "yes\n" + pass("1,0,0,-8", COMPLEX_2) + "no\n"},
    // Other letters, a digit, the space and Enter are ignored without a trace at the question.
    // The rest of the answered line ("n") is dropped, so the next prompt meets the end of input.
    {"IgnoredKeys", "1,0,0,1\nx7 \n\tqYn\n",
     pass("1,0,0,1", COMPLEX_MINUS_1) + "yes\n" + PASS_START + PROMPT + "\n"},
    {"RefusedLinesThenAGoodOne", "1,2,3\n\n1,x,3,4\n1,1e39,1,1\n1,-6,11,-6\nn\n",
     PASS_START + PROMPT + "1,2,3\n" + "Please type 4 numbers separated by commas (found 3).\n" +
         PROMPT + "\n" + "Please type 4 numbers separated by commas (found 0).\n" + PROMPT +
         "1,x,3,4\n" + "Value 2 is not a number.\n" + PROMPT + "1,1e39,1,1\n" +
         "Value 2 is too large.\n" + PROMPT + "1,-6,11,-6\n\n" + THREE_123 + "\n" + QUESTION +
         "no\n"},
    // a is compared with zero exactly: -0 and 0.000 are zero, 1E-6 is not.
    {"ZeroInEveryForm", "-0,0,0,0\ny\n0.000,1,1,1\ny\n1e-6,0,0,0\nn\n",
     pass("-0,0,0,0", REFUSAL) + "yes\n" + pass("0.000,1,1,1", REFUSAL) + "yes\n" +
         pass("1e-6,0,0,0", "three identical real roots:\nx1=x2=x3= 0\n") + "no\n"},
    {"OutOfRange", "1,1e7,1,1\nn\n", pass("1,1e7,1,1", "coefficients out of range\n") + "no\n"},
    // "yes" answers with its y; the rest of that line is not taken as coefficients.
    {"AnswerWordOnItsOwnLine", "1,-6,11,-6\nyes\n0,0,0,0\nno\n",
     pass("1,-6,11,-6", THREE_123) + "yes\n" + pass("0,0,0,0", REFUSAL) + "no\n"},
    {"CarriageReturnLineEnds", "1,-6,11,-6\r\ny\r\n0,1,1,1\r\nn\r\n",
     pass("1,-6,11,-6", THREE_123) + "yes\n" + pass("0,1,1,1", REFUSAL) + "no\n"},
    // The end of the input at either wait ends the program in order, the line ended.
    {"EndOfInputAtThePrompt", "", PASS_START + PROMPT + "\n"},
    {"EndOfInputAtTheQuestion", "1,-6,11,-6\n", pass("1,-6,11,-6", THREE_123) + "\n"},
    {"EndOfInputAfterIgnoredKeys", "1,-6,11,-6\nxz", pass("1,-6,11,-6", THREE_123) + "\n"},
    // A last line without its line end is still a line.
    {"LastLineWithoutLineEnd", "0,1,1,1", pass("0,1,1,1", REFUSAL) + "\n"},
};

class PipedSession : public ::testing::TestWithParam<Session> {};

TEST_P(PipedSession, ShowsTheScreenAPersonWouldHaveSeen) {
  const testing::Finished finished = run_piped(GetParam().input);
  EXPECT_EQ(finished.output, GetParam().screen);
  EXPECT_EQ(finished.errors, "");
  EXPECT_EQ(finished.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, PipedSession, ::testing::ValuesIn(SESSIONS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PipedSession, EndsWithOneErrorLineWhenTheOutputCannotBeWritten) {
  // Standard error goes to the pipe, standard output to a full device.
  const std::string command = std::string(testing::PROGRAM) + " < /dev/null 2>&1 > /dev/full";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string errors;
  char chunk[256];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    errors.append(chunk, n);
  }
  const int status = pclose(pipe);
  EXPECT_EQ(errors, "cubic: cannot write the output: No space left on device\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// A reader that goes away ends the program as it ends any filter in a pipeline: killed by SIGPIPE,
// without a word, so that the shell sees 141. A parent that ignores SIGPIPE asks for the failed
// write instead, which is reported like any other.
TEST(PipedSession, EndsBySigpipeWhenTheReaderGoesAway) {
  struct Case {
    std::vector<std::string> wrapper;
    const char* errors;
    int status;
    int signal_number;
  };
  const Case cases[] = {
      {{}, "", 128 + SIGPIPE, SIGPIPE},
      {{"bash", "-c", "trap '' PIPE; exec \"$0\" \"$@\""},
       "cubic: cannot write the output: Broken pipe\n",
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wrapper.empty() ? "SIGPIPE as a shell leaves it" : "SIGPIPE ignored");
    // Enough refused lines that the program is still writing when the reader stops after 1000
    // bytes.
    testing::PipedRun closing_early;
    closing_early.wrapper = c.wrapper;
    closing_early.read_output_up_to = 1000;
    const testing::Finished finished = run_piped(repeated("x\n", 10000), closing_early);
    EXPECT_EQ(finished.output.size(), 1000u);
    EXPECT_EQ(finished.errors, c.errors);
    EXPECT_EQ(finished.status, c.status);
    EXPECT_EQ(finished.signal_number, c.signal_number);
  }
}

// ---- Descriptors and limits a parent may leave as they are ------------------------------------

// The large blocks of input and output live on the heap, so a stack of 64 KiB is plenty.
TEST(PipedSession, RunsOnASmallStack) {
  testing::PipedRun small_stack;
  small_stack.wrapper = {"bash", "-c", "ulimit -s 64 && exec \"$0\" \"$@\""};
  const testing::Finished finished = run_piped("1,-6,11,-6\ny\n1,-6,11,-6\nn\n", small_stack);
  EXPECT_EQ(finished.output,
            pass("1,-6,11,-6", THREE_123) + "yes\n" + pass("1,-6,11,-6", THREE_123) + "no\n");
  EXPECT_EQ(finished.errors, "");
  EXPECT_EQ(finished.status, 0);
}

// A non-blocking input with nothing in it yet is not the end of the input: the answer comes
// only once the question has been read.
TEST(PipedSession, WaitsForANonBlockingInput) {
  testing::PipedRun nonblocking;
  nonblocking.nonblocking = true;
  nonblocking.hold_input_until = QUESTION;
  nonblocking.later_input = "n\n";
  const testing::Finished finished = run_piped("1,-6,11,-6\n", nonblocking);
  EXPECT_EQ(finished.output, pass("1,-6,11,-6", THREE_123) + "no\n");
  EXPECT_EQ(finished.errors, "");
  EXPECT_EQ(finished.status, 0);
}

// A non-blocking output that a reader empties more slowly than the program fills it is waited
// for, not taken as failed.
TEST(PipedSession, WaitsForANonBlockingOutput) {
  const std::string one = pass("1,-6,11,-6", THREE_123);
  const std::string input = repeated("1,-6,11,-6\ny\n", 2000) + "1,-6,11,-6\nn\n";
  const std::string screen = repeated(one + "yes\n", 2000) + one + "no\n";
  testing::PipedRun nonblocking;
  nonblocking.nonblocking = true;
  nonblocking.slow_reader = true;
  const testing::Finished finished = run_piped(input, nonblocking);
  EXPECT_EQ(finished.output, screen);
  EXPECT_EQ(finished.errors, "");
  EXPECT_EQ(finished.status, 0);
}

// ---- Hostile input ------------------------------------------------------------------------------
// Whatever arrives, the program refuses it with a message and then takes a good line as usual.

const std::string GOOD = "1,-6,11,-6\nn\n";
const std::string GOOD_SCREEN = PROMPT + "1,-6,11,-6\n\n" + THREE_123 + "\n" + QUESTION + "no\n";

const std::string NOT_A_NUMBER = "Value 1 is not a number.\n";
const std::string FOUND_ONE = "Please type 4 numbers separated by commas (found 1).\n";
// The longest line that is still taken, here with a CRLF line end: 990 spaces make it 1000.
const std::string LONGEST_LINE = "1,-6,11," + std::string(990, ' ') + "-6";

const Session HOSTILE_SESSIONS[] = {
    {"MegabyteLine", std::string(1 << 20, '7') + "\n" + GOOD,
     PASS_START + PROMPT + std::string(1000, '7') + "...\n" +
         "The line is longer than 1000 characters.\n" + GOOD_SCREEN},
    {"NulBytes", std::string("1,\0\0,3,4\n\0\n", 11) + GOOD,
     PASS_START + PROMPT + "1,^@^@,3,4\nValue 2 is not a number.\n" + PROMPT + "^@\n" + FOUND_ONE +
         GOOD_SCREEN},
    {"InvalidUtf8", "\xff\xfe,\xc3\x28,\xe2\x82,\xed\xa0\x80\n" + GOOD,
     PASS_START + PROMPT + "M-^?M-~,M-C(,M-bM-^B,M-mM- M-^@\n" + NOT_A_NUMBER + GOOD_SCREEN},
    {"CrlfLineEnds", "1,2\r\n\r\n" + LONGEST_LINE + "\r\nn\r\n",
     PASS_START + PROMPT + "1,2\nPlease type 4 numbers separated by commas (found 2).\n" + PROMPT +
         "\nPlease type 4 numbers separated by commas (found 0).\n" + PROMPT + LONGEST_LINE +
         "\n\n" + THREE_123 + "\n" + QUESTION + "no\n"},
    {"HundredThousandBadLines", repeated("x\n", 100000) + GOOD,
     PASS_START + repeated(PROMPT + "x\n" + FOUND_ONE, 100000) + GOOD_SCREEN},
    // The input ends in the middle of a line: the part is a line of its own, then the program ends
    // at the next prompt.
    {"EndOfInputInTheMiddleOfALine", "1,-6,11,-6\ny\n1,2",
     pass("1,-6,11,-6", THREE_123) + "yes\n" + PASS_START + PROMPT +
         "1,2\nPlease type 4 numbers separated by commas (found 2).\n" + PROMPT + "\n"},
    {"EndOfInputAtTheQuestionAfterRefusals", "\x1b[2J\n1,-6,11,-6\n",
     PASS_START + PROMPT + "^[[2J\n" + FOUND_ONE +
         pass("1,-6,11,-6", THREE_123).substr(PASS_START.size()) + "\n"},
};

class HostileSession : public ::testing::TestWithParam<Session> {};

TEST_P(HostileSession, IsRefusedAndTheNextGoodLineSolved) {
  const testing::Finished finished = run_piped(GetParam().input);
  // Megabytes of screen: on a difference, the stretch where it begins.
  const std::string& expected = GetParam().screen;
  const std::size_t at =
      static_cast<std::size_t>(std::mismatch(finished.output.begin(), finished.output.end(),
                                             expected.begin(), expected.end())
                                   .first -
                               finished.output.begin());
  EXPECT_EQ(finished.output.size(), expected.size());
  EXPECT_EQ(finished.output.substr(at, 80), expected.substr(at, 80)) << "from byte " << at;
  EXPECT_EQ(finished.errors, "");
  EXPECT_EQ(finished.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, HostileSession, ::testing::ValuesIn(HOSTILE_SESSIONS),
                         [](const auto& info) { return std::string(info.param.name); });

// Memory does not grow with the number of lines: after a hundred times as many bad lines the
// program's peak is no more than 1 MiB higher. The peak is read while the program waits at the
// question.
TEST(HostileSession, MemoryStaysFlatOverManyBadLines) {
#ifdef CUBIC_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator and shadow memory say nothing of the program's own";
#endif
  testing::PipedRun hold;
  hold.hold_input_until = QUESTION;
  const testing::Finished few = run_piped(repeated("1,2,x\n", 1000) + "1,-6,11,-6\n", hold);
  const testing::Finished many = run_piped(repeated("1,2,x\n", 100000) + "1,-6,11,-6\n", hold);
  ASSERT_EQ(few.status, 0);
  ASSERT_EQ(many.status, 0);
  ASSERT_TRUE(many.output.ends_with(QUESTION + "\n"));
  ASSERT_GT(few.peak_kib, 0);
  EXPECT_LE(many.peak_kib, few.peak_kib + 1024) << "few: " << few.peak_kib << " KiB";
}

// ---- Input that arrives in pieces ---------------------------------------------------------------

// The input is written in two pieces: the second once the screen ends with `hold_until`, when the
// program has taken all of the first and waits for more.
struct PiecedSession {
  const char* name;
  std::string first;
  std::string hold_until;
  std::string later;
  std::string screen;
};

void PrintTo(const PiecedSession& c, std::ostream* out) {
  *out << c.name;
}

const std::string COMPLEX_208 =
    "1 real and 2 complex roots:\n"
    "x1  = 2\n"
    "x2,3=-1 +/- i * 1.732051\n";

const PiecedSession PIECED_SESSIONS[] = {
    // Piped, ESC is a key like any other: ignored, and the y behind it answers.
    {"AnswerAfterAnEscapeInTheSecondPiece", "1,-6,11,-6\n", QUESTION, "\x1by\n1,0,0,-8\nn\n",
     pass("1,-6,11,-6", THREE_123) + "yes\n" + pass("1,0,0,-8", COMPLEX_208) + "no\n"},
    // What follows the answer on its line is skipped to the line end, a NUL byte included; the
    // skip comes before the next prompt is written.
    {"NulInTheRestOfAnAnsweredLine", std::string("1,-6,11,-6\ny\0", 14), "yes\n" + PASS_START,
     "z,9\n1,0,0,-8\nn\n",
     pass("1,-6,11,-6", THREE_123) + "yes\n" + pass("1,0,0,-8", COMPLEX_208) + "no\n"},
    // An over-long line whose first piece is shorter than the limit: the echo shows its first
    // 1000 characters, the first of them the one that differs.
    {"OverLongLineInTwoPieces", "8" + std::string(599, '7'), PASS_START + PROMPT,
     std::string(1400, '7') + "\n1,-6,11,-6\nn\n",
     PASS_START + PROMPT + "8" + std::string(999, '7') +
         "...\nThe line is longer than 1000 characters.\n" + PROMPT + "1,-6,11,-6\n\n" + THREE_123 +
         "\n" + QUESTION + "no\n"},
};

class PiecedInput : public ::testing::TestWithParam<PiecedSession> {};

TEST_P(PiecedInput, ShowsTheScreenOfTheWholeInput) {
  const PiecedSession& session = GetParam();
  testing::PipedRun pieces;
  pieces.hold_input_until = session.hold_until;
  pieces.later_input = session.later;
  const testing::Finished finished = run_piped(session.first, pieces);
  EXPECT_EQ(finished.output, session.screen);
  EXPECT_EQ(finished.errors, "");
  EXPECT_EQ(finished.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, PiecedInput, ::testing::ValuesIn(PIECED_SESSIONS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Output gathering ---------------------------------------------------------------------------

struct Traced {
  int writes;  // write calls to standard output
  std::string output;
  int status;
};

// Runs the program with `input` in a file, so that all of it is at hand from the first read, and
// counts its write calls to standard output by tracing its system calls.
Traced run_traced(const std::string& input) {
  const int input_fd = memfd_create("input", 0);
  const int output_fd = memfd_create("output", 0);
  if (input_fd < 0 || output_fd < 0 ||
      write(input_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ADD_FAILURE() << "no memory files";
    return {-1, {}, -1};
  }
  lseek(input_fd, 0, SEEK_SET);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(input_fd, STDIN_FILENO);
    dup2(output_fd, STDOUT_FILENO);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
#ifdef CUBIC_SANITIZED
    // LeakSanitizer's check at the end cannot run in a traced process; the writes are the same.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
    raise(SIGSTOP);  // the tracer sets its options before the program starts
    execl(testing::PROGRAM, testing::PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int writes = 0;
  int pass_on = 0;  // a signal for the program, handed on when it goes on
  for (;;) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, pass_on);
    pass_on = 0;
    if (waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) {
      break;
    }
    if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info call{};
      ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call);
      if (call.op == PTRACE_SYSCALL_INFO_ENTRY && call.entry.nr == SYS_write &&
          call.entry.args[0] == STDOUT_FILENO) {
        ++writes;
      }
    } else if (WSTOPSIG(status) != SIGTRAP) {  // the SIGTRAP of exec is the tracer's own
      pass_on = WSTOPSIG(status);
    }
  }
  Traced traced{writes, {}, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
  char chunk[4096];
  for (off_t at = 0;;) {
    const ssize_t got = pread(output_fd, chunk, sizeof chunk, at);
    if (got <= 0) {
      break;
    }
    traced.output.append(chunk, static_cast<std::size_t>(got));
    at += got;
  }
  close(input_fd);
  close(output_fd);
  return traced;
}

// With the whole input at hand, the output is gathered until the program waits: the first
// screen goes out before the first read, and the hundred passes' screens (about 25 KB) in one
// write at the end.
TEST(PipedSession, GathersTheOutputOfManyPassesIntoOneWrite) {
  const std::string one = pass("1,-6,11,-6", THREE_123);
  const Traced traced = run_traced(repeated("1,-6,11,-6\ny\n", 99) + "1,-6,11,-6\nn\n");
  EXPECT_EQ(traced.output, repeated(one + "yes\n", 99) + one + "no\n");
  EXPECT_EQ(traced.writes, 2);
  EXPECT_EQ(traced.status, 0);
}

// ---- Under valgrind -----------------------------------------------------------------------------

TEST(PipedSession, RunsCleanUnderValgrind) {
#ifdef CUBIC_SANITIZED
  GTEST_SKIP() << "valgrind cannot run a program built with the address sanitizer";
#endif
  const Session& session = *std::find_if(
      std::begin(SESSIONS), std::end(SESSIONS),
      [](const auto& s) { return std::string_view(s.name) == "EveryReportAndEveryAnswerKey"; });
  testing::PipedRun under_valgrind;
  under_valgrind.wrapper = {CUBIC_VALGRIND, "--quiet", "--error-exitcode=99", "--leak-check=full",
                            "--errors-for-leak-kinds=definite,indirect"};
  const testing::Finished finished = run_piped(session.input, under_valgrind);
  EXPECT_EQ(finished.output, session.screen);
  EXPECT_EQ(finished.errors, "");
  EXPECT_EQ(finished.status, 0);
}

}  // namespace
}  // namespace cubic
