// The command line: the help, the version, the options and the equations given as arguments.

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "dialogue/dialogue.hpp"
#include "dialogue/top_level.hpp"

namespace cubic {

namespace {

constexpr std::string_view USAGE =
    "Usage: cubic [--exact] [EQUATION | -]...\n"
    "       cubic -h | --help | --version\n";

// What --help shows behind the usage line; lines of at most 80 columns, so that the text fits the
// narrowest terminal unbroken.
constexpr std::string_view HELP =
    "\n"
    "Solves real cubic equations a*x^3 + b*x^2 + c*x + d = 0. Type the four\n"
    "coefficients on one line, separated by commas: cubic names the pattern of the\n"
    "roots, prints them and asks whether to solve another equation. It reads the\n"
    "keyboard, or lines from a pipe or a file, which it echoes as a terminal would.\n"
    "\n"
    "At the question, Y or y solves another equation and N or n ends the program;\n"
    "other keys are ignored. Ctrl-D at the question or on an empty line ends it\n"
    "too, Ctrl-C ends it at once and Ctrl-Z suspends it.\n"
    "\n"
    "Given EQUATIONs, such as 1,-6,11,-6, cubic solves each without the dialogue and\n"
    "prints only its headline and roots; the argument - stands for the lines of\n"
    "standard input, one equation a line. An equation that the dialogue would refuse\n"
    "is named on standard error with the reason; the others are still solved.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "      --exact    solve exactly: the root pattern of the coefficients as typed,\n"
    "                 and every root the exact value rounded once to seven digits\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the session ends or every equation was solved;\n"
    "1 when the output cannot be written or an equation was refused;\n"
    "2 for an unknown argument; 128+n when signal n ended the program.\n"
    "\n"
    "The manual: man cubic\n";

// CUBIC_VERSION comes from the project's version in the build.
constexpr std::string_view VERSION = "cubic " CUBIC_VERSION "\n";

}  // namespace

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

namespace {

// The answer to --help or --version, on standard output. A failed write ends the program as in a
// session: a reader that went away by SIGPIPE, quietly (when the parent left SIGPIPE ignored, as
// a failure like the others), and a full disk with one line on standard error and the status 1.
[[noreturn]] void answer(std::string_view text) {
  if (!write_all(STDOUT_FILENO, text)) {
    const std::string reason = std::strerror(errno);
    write_all(STDERR_FILENO, "cubic: cannot write the output: " + reason + "\n");
    std::exit(EXIT_FAILURE);
  }
  std::exit(EXIT_SUCCESS);
}

// An option starts with a minus sign; "-" alone stands for standard input, and an argument whose
// minus sign is that of the first coefficient (a digit or a point behind it) is an equation.
bool is_option(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-' &&
         !(argument[1] == '.' || (argument[1] >= '0' && argument[1] <= '9'));
}

}  // namespace

void run_program(int argc, char* argv[]) {
  // Every argument is looked at before any is acted on, so that nothing typed is ignored: one
  // unknown option refuses the whole line, even behind --help or behind equations.
  std::string first_answer;
  std::vector<std::string_view> equations;
  bool options_ended = false;
  Solver solver = Solver::SinglePrecision;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options_ended || !is_option(argument)) {
      equations.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;  // as for any tool: what follows is an equation even if it looks
                             // like an option
    } else if (argument == "-h" || argument == "--help") {
      if (first_answer.empty()) {
        first_answer = std::string(USAGE) + std::string(HELP);
      }
    } else if (argument == "--exact") {
      solver = Solver::Exact;
    } else if (argument == "--version") {
      if (first_answer.empty()) {
        first_answer = VERSION;
      }
    } else {
      // Named as a refused line is, in the locale's characters: its bytes cannot act on the
      // terminal.
      std::setlocale(LC_CTYPE, "");
      write_all(STDERR_FILENO,
                "cubic: unknown argument '" + shown_line(argument) + "'\n" + std::string(USAGE));
      std::exit(2);
    }
  }
  if (!first_answer.empty()) {
    answer(first_answer);
  }
  if (equations.empty()) {
    run_dialogue(solver);
  }
  std::exit(solve_equations(solver, equations));
}

}  // namespace cubic
