// The program's command line: the built program run with argument lists, its whole standard output
// and standard error compared, on pipes and on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/piped_program.hpp"

namespace cubic {
namespace {

using testing::PROGRAM;

int exit_status(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

std::string contents(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

// Runs the program with `arguments` and the given descriptors as its standard input, output and
// error, and waits for it.
int run_on(const std::vector<std::string>& arguments, int input, int output, int errors) {
  std::vector<char*> argv = {const_cast<char*>(PROGRAM)};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    ADD_FAILURE() << "cannot start " << PROGRAM << ": " << std::strerror(failed);
    return -1;
  }
  // A program that started the session on a terminal would wait for keys for ever: after ten
  // seconds it is ended, and the status 137 fails the test.
  int wait_status = 0;
  for (int waited_ms = 0; waitpid(pid, &wait_status, WNOHANG) == 0; waited_ms += 10) {
    if (waited_ms == 10000) {
      kill(pid, SIGKILL);
      waitpid(pid, &wait_status, 0);
      break;
    }
    usleep(10000);
  }
  return exit_status(wait_status);
}

// The program with `arguments` and `input` piped in.
testing::Finished run_with(const std::vector<std::string>& arguments, const std::string& input) {
  testing::PipedRun how;
  how.arguments = arguments;
  return testing::run_piped(input, how);
}

// ---- The argument cases -------------------------------------------------------------------------

const std::string USAGE = "Usage: cubic [-h | --help | --version]\n";
// Standard output is checked for the help text apart (HelpText below); here only that it is the
// help.
const std::string HELP = "<the help>";
const std::string VERSION = "cubic " CUBIC_VERSION "\n";
const std::string INPUT = "0,1,2,3\nn\n";
// The whole screen of a session on INPUT, which only a run that starts the session shows.
const std::string SESSION = std::string(24, '\n') +
                            "SOLVE A CUBIC EQUATION\n     a*x^3 + b*x^2 + c*x + d = 0\n\n"
                            "Enter a,b,c,d (separated by comma's) : 0,1,2,3\n\n"
                            "a=0 : use program KWADRA\n\nSolve another equation? (Y/N) : no\n";

std::string refused(const std::string& argument) {
  return "cubic: unknown argument '" + argument + "'\n" + USAGE;
}

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string output;
  std::string errors;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

const Case CASES[] = {
    {"NoArgumentStartsTheSession", {}, 0, SESSION, ""},
    {"DoubleDashAloneStartsTheSession", {"--"}, 0, SESSION, ""},
    {"Help", {"--help"}, 0, HELP, ""},
    {"ShortHelp", {"-h"}, 0, HELP, ""},
    {"Version", {"--version"}, 0, VERSION, ""},
    // Of two answers the first is given.
    {"HelpThenVersion", {"--help", "--version"}, 0, HELP, ""},
    {"VersionThenHelp", {"--version", "-h"}, 0, VERSION, ""},
    {"DoubleDashBeforeAnOption", {"--version", "--"}, 0, VERSION, ""},
    // Anything else refuses the whole line; the first unknown argument is named.
    {"Words", {"extra", "args"}, 2, "", refused("extra")},
    {"UnknownBehindHelp", {"--help", "--bogus"}, 2, "", refused("--bogus")},
    {"UnknownBeforeVersion", {"-v", "--version"}, 2, "", refused("-v")},
    {"AbbreviatedOption", {"--vers"}, 2, "", refused("--vers")},
    {"OptionWithValue", {"--help=all"}, 2, "", refused("--help=all")},
    {"SingleDash", {"-"}, 2, "", refused("-")},
    {"EmptyArgument", {""}, 2, "", refused("")},
    // Behind "--" nothing is an option, and the program takes no operands.
    {"OptionBehindDoubleDash", {"--", "--help"}, 2, "", refused("--help")},
    {"SecondDoubleDash", {"--", "--"}, 2, "", refused("--")},
};

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, GivesItsStatusOutputAndErrors) {
  const Case& c = GetParam();
  const testing::Finished ran = run_with(c.arguments, INPUT);
  EXPECT_EQ(ran.status, c.status);
  if (c.output == HELP) {
    EXPECT_EQ(ran.output, run_with({"--help"}, "").output);
    EXPECT_TRUE(ran.output.starts_with(USAGE + "\n")) << ran.output;
  } else {
    EXPECT_EQ(ran.output, c.output);
  }
  EXPECT_EQ(ran.errors, c.errors);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// What a user looks for in the help: the keys, how to end, the statuses and the manual, in lines
// that fit an 80-column terminal.
TEST(CommandLine, HelpNamesTheKeysTheStatusesAndTheManual) {
  const testing::Finished ran = run_with({"--help"}, "");
  for (const char* part :
       {"a*x^3 + b*x^2 + c*x + d = 0", "keyboard", "pipe", "Y or y", "N or n", "Ctrl-D", "Ctrl-C",
        "Ctrl-Z", "-h, --help", "--version", "0 when", "1 when the output cannot be written",
        "2 for an unknown argument", "128+n", "man cubic"}) {
    EXPECT_NE(ran.output.find(part), std::string::npos) << "no \"" << part << "\" in the help";
  }
  std::istringstream lines(ran.output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
  EXPECT_TRUE(ran.output.ends_with("\n"));
}

TEST(CommandLine, HelpThatCannotBeWrittenEndsWithOneErrorLineAndStatusOne) {
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  const int errors = memfd_create("errors", MFD_CLOEXEC);
  EXPECT_EQ(run_on({"--help"}, input, full, errors), 1);
  EXPECT_EQ(contents(errors), "cubic: cannot write the output: No space left on device\n");
  for (const int fd : {input, full, errors}) {
    close(fd);
  }
}

// Standard output a file that may grow to 100 bytes only (ulimit -f), with SIGXFSZ ignored as a
// parent may leave it: the first write takes what fits, the next one fails, and the error line
// names that failure rather than whatever the write that went through left behind.
TEST(CommandLine, HelpIntoAFileAtItsSizeLimitNamesTheTrueReason) {
  const int output = memfd_create("output", MFD_CLOEXEC);
  const int errors = memfd_create("errors", MFD_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
    dup2(output, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    execl(PROGRAM, PROGRAM, "--help", static_cast<char*>(nullptr));
    _exit(127);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  EXPECT_EQ(exit_status(wait_status), 1);
  EXPECT_EQ(contents(output), run_with({"--help"}, "").output.substr(0, 100));
  EXPECT_EQ(contents(errors), "cubic: cannot write the output: File too large\n");
  close(output);
  close(errors);
}

// On a terminal an unknown argument shows its error and nothing else, and the terminal's settings
// stay as they were: the program ends before the session would take the terminal over.
TEST(CommandLine, UnknownArgumentLeavesTheTerminalAsItWas) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(terminal, &before), 0);

  EXPECT_EQ(run_on({"--bogus"}, terminal, terminal, terminal), 2);

  termios after{};
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0);
  // The program has ended, so all it wrote is waiting on the terminal's side already.
  std::string screen;
  pollfd ready = {master, POLLIN, 0};
  char chunk[4096];
  while (poll(&ready, 1, 200) > 0) {
    const ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) {
      break;
    }
    screen.append(chunk, static_cast<std::size_t>(n));
  }
  // The terminal turns each line end into a carriage return and a line feed.
  EXPECT_EQ(screen,
            "cubic: unknown argument '--bogus'\r\nUsage: cubic [-h | --help | --version]\r\n");
  close(terminal);
  close(master);
}

}  // namespace
}  // namespace cubic
