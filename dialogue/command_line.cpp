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
    "Usage: cubic [--exact] [--digits N] [--plot[=COLUMNSxROWS]] [EQUATION | -]...\n"
    "       cubic --json [--exact] [--digits N] [EQUATION | -]...\n"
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
    "With --json, each equation gives one JSON object a line on standard output,\n"
    "refused ones included; without EQUATIONs it reads standard input.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "      --digits N with --exact's roots to N significant digits, 1 to 10000\n"
    "      --exact    solve exactly: the root pattern of the coefficients as typed,\n"
    "                 and every root the exact value rounded once to seven digits\n"
    "      --json     answer the equations as JSON lines (see the manual)\n"
    "      --plot[=COLUMNSxROWS]\n"
    "                 draw the curve below each report: at a terminal its width and\n"
    "                 a third of its height, else 72x18; in braille where the\n"
    "                 locale has UTF-8, else in ASCII\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the session ends or every equation was solved;\n"
    "1 when the output cannot be written or an equation was refused;\n"
    "2 for an unknown or misused argument; 128+n when signal n ended the program.\n";

constexpr std::string_view HELP_END = "\nThe manual: man cubic\n";

// The pictures that --help shows, one of each root pattern, as --plot=36x8 draws them in ASCII:
// side by side in pairs, within 80 columns.
std::string help_pictures() {
  constexpr plot::Size SIZE{36, 8};
  constexpr plot::Style ASCII{plot::Glyphs::Ascii, false};
  const Coefficients equations[4] = {{1, -6, 11, -6}, {1, 0, -3, 2}, {1, -3, 3, -1}, {1, 0, 0, -8}};
  std::string pictures[4];
  for (int k = 0; k < 4; ++k) {
    const Coefficients& c = equations[k];
    pictures[k] = picture_of({c.a, c.b, c.c, c.d}, solve(c), SIZE, ASCII);
  }
  std::string text = "\n--plot draws, for 1,-6,11,-6 and 1,0,-3,2, then 1,-3,3,-1 and 1,0,0,-8:\n";
  for (int pair = 0; pair < 2; ++pair) {
    std::string_view left = pictures[2 * pair];
    std::string_view right = pictures[2 * pair + 1];
    text += "\n";
    while (!left.empty() && !right.empty()) {
      const std::size_t l = left.find('\n');
      const std::size_t r = right.find('\n');
      text.append(left.substr(0, l)).append("    ").append(right.substr(0, r)).append("\n");
      left.remove_prefix(l + 1);
      right.remove_prefix(r + 1);
    }
  }
  return text;
}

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
// An argument in the refusals, named as a refused line is, in the locale's characters: its bytes
// cannot act on the terminal.
std::string visible(std::string_view argument) {
  std::setlocale(LC_CTYPE, "");
  return shown_line(argument);
}

// A command line that cannot be acted on: the reason and the usage on standard error, status 2,
// before anything else is done.
[[noreturn]] void refuse_argument(const std::string& reason) {
  write_all(STDERR_FILENO, reason + std::string(USAGE));
  std::exit(2);
}

// The count of --digits: a whole number from 1 to MAX_DIGITS, in decimal digits alone.
int digit_count(std::string_view text) {
  int count = 0;
  bool good = !text.empty() && text.size() <= 5;
  for (const char c : text) {
    good = good && c >= '0' && c <= '9';
    count = good ? count * 10 + (c - '0') : 0;
  }
  if (!good || count < 1 || count > MAX_DIGITS) {
    refuse_argument("cubic: --digits takes a whole number from 1 to " + std::to_string(MAX_DIGITS) +
                    ", not '" + visible(text) + "'\n");
  }
  return count;
}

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
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options_ended || !is_option(argument)) {
      equations.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;  // as for any tool: what follows is an equation even if it looks
                             // like an option
    } else if (argument == "-h" || argument == "--help") {
      if (first_answer.empty()) {
        first_answer =
            std::string(USAGE) + std::string(HELP) + help_pictures() + std::string(HELP_END);
      }
    } else if (argument == "--exact") {
      settings.solver = Solver::Exact;
    } else if (argument == "--json") {
      settings.json = true;
    } else if (argument == "--plot") {
      settings.plot = true;
    } else if (argument.starts_with("--plot=")) {
      settings.plot = true;
      settings.plot_size = plot::parse_size(argument.substr(7));
      if (!settings.plot_size) {
        refuse_argument("cubic: --plot takes a size COLUMNSxROWS from 20x6 to 1000x1000, not '" +
                        visible(argument.substr(7)) + "'\n");
      }
    } else if (argument == "--digits" || argument.starts_with("--digits=")) {
      // --digits N or --digits=N: N significant digits, proven, which only the exact solver gives.
      std::string_view count;
      if (argument.size() > 8) {
        count = argument.substr(9);
      } else if (i + 1 < argc) {
        count = argv[++i];
      }
      settings.digits = digit_count(count);
      settings.solver = Solver::Exact;
    } else if (argument == "--version") {
      if (first_answer.empty()) {
        first_answer = VERSION;
      }
    } else {
      refuse_argument("cubic: unknown argument '" + visible(argument) + "'\n");
    }
  }
  if (!first_answer.empty()) {
    answer(first_answer);
  }
  if (settings.json && settings.plot) {
    refuse_argument("cubic: --plot draws for the text reports, not for --json\n");
  }
  if (equations.empty() && settings.json) {
    equations.push_back("-");  // JSON lines are for scripts: standard input, never the dialogue
  }
  if (equations.empty()) {
    run_dialogue(settings);
  }
  std::exit(solve_equations(settings, equations));
}

}  // namespace cubic
