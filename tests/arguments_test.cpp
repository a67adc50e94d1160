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

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/piped_program.hpp"
#include "tests/report_texts.hpp"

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

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += text;
  }
  return all;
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

const std::string USAGE =
    "Usage: cubic [--exact] [--digits N] [--plot[=COLUMNSxROWS]] [EQUATION | -]...\n"
    "       cubic --json [--exact] [--digits N] [EQUATION | -]...\n"
    "       cubic -h | --help | --version\n";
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

// The dialogue's reports of four equations, one of each root pattern, as the session shows them.
using testing::COMPLEX_2;
using testing::DOUBLE_1;
using testing::EXACT_123;
using testing::THREE_123;
using testing::TRIPLE_1;
// The count refusal of a line of `found` fields.
std::string count(int found) {
  return "Please type 4 numbers separated by commas (found " + std::to_string(found) + ").";
}
const std::string TOO_LONG = "The line is longer than 1000 characters.";
// A line of exactly 1001 characters, which the dialogue refuses, and its form in a message: cut
// at 1000 characters, with "..." behind.
const std::string LONG_LINE = "1,2,3," + std::string(994, ' ') + "4";
const std::string LONG_SHOWN = "1,2,3," + std::string(994, ' ') + "...";

// The JSON line of a solved equation and of a refused one, as --json writes them.
struct JsonRoot {
  const char* re;
  const char* im;
  int multiplicity;
};
std::string json_solved(int line, const std::string& input, bool exact, const char* pattern,
                        const std::vector<JsonRoot>& roots) {
  std::string text = "{\"line\":" + std::to_string(line) + ",\"input\":\"" + input +
                     "\",\"exact\":" + (exact ? "true" : "false") + ",\"digits\":7,\"pattern\":\"" +
                     pattern + "\",\"roots\":[";
  for (std::size_t k = 0; k < roots.size(); ++k) {
    text += std::string(k == 0 ? "" : ",") + "{\"re\":\"" + roots[k].re + "\",\"im\":\"" +
            roots[k].im + "\",\"multiplicity\":" + std::to_string(roots[k].multiplicity) + "}";
  }
  return text + "]}\n";
}
// `input` as it stands in the line, escaped.
std::string json_refused(int line, const std::string& input, const std::string& error) {
  return "{\"line\":" + std::to_string(line) + ",\"input\":\"" + input + "\",\"error\":\"" + error +
         "\"}\n";
}

std::string refused(const std::string& argument) {
  return "cubic: unknown argument '" + argument + "'\n" + USAGE;
}

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string output;
  std::string errors;
  std::string input = INPUT;  // standard input, a pipe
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
    // An answer is all that is done: equations beside it are not solved.
    {"HelpBesideEquations", {"1,-6,11,-6", "--help", "-"}, 0, HELP, ""},
    // Any unknown option refuses the whole line, equations and all; the first one is named.
    {"UnknownBehindHelp", {"--help", "--bogus"}, 2, "", refused("--bogus")},
    {"UnknownBeforeVersion", {"-v", "--version"}, 2, "", refused("-v")},
    {"UnknownBehindEquations", {"1,-6,11,-6", "-", "-x"}, 2, "", refused("-x")},
    {"AbbreviatedOption", {"--vers"}, 2, "", refused("--vers")},
    {"OptionWithValue", {"--help=all"}, 2, "", refused("--help=all")},
    {"MinusAndLetter", {"-e1,2,3,4"}, 2, "", refused("-e1,2,3,4")},
    // Named as a refused line is, so that its bytes cannot set the window's title or clear the
    // screen; one over the length of a line is cut as a line is.
    {"UnknownShownInCaretForm", {"--\x1b]0;x\a\x1b[2J"}, 2, "", refused("--^[]0;x^G^[[2J")},
    {"LongUnknown",
     {"--" + std::string(999, 'x')},
     2,
     "",
     refused("--" + std::string(998, 'x') + "...")},

    // ---- Equations as arguments: the reports alone, in the order given.
    {"Equation", {"1,-6,11,-6"}, 0, THREE_123, ""},
    {"EachPattern",
     {"1,-6,11,-6", "1,0,-3,2", "1,-3,3,-1", "1,0,0,-8"},
     0,
     THREE_123 + DOUBLE_1 + TRIPLE_1 + COMPLEX_2,
     ""},
    // A minus sign before a digit or a point is the sign of a.
    {"NegativeLeadingCoefficient", {"-1,6,-11,6"}, 0, THREE_123, ""},
    {"NegativeFractionLeading",
     {"-.5,0,0,0.5"},
     0,
     "1 real and 2 complex roots:\nx1  = 1\nx2,3=-0.5 +/- i * 0.8660254\n",
     ""},
    {"SpacesAndTabsAsAtThePrompt", {" 1 , -6,\t11 ,-6 "}, 0, THREE_123, ""},
    // Each refusal of the dialogue, as one line on standard error in its place; the equations
    // around it are still solved, and the status says that one was refused.
    {"Refusals",
     {"1,2", "1,-6,11,-6", "0,1,2,3", "1,x,3,4", "1e39,0,0,1", "1e-50,1,1,1", "1,1e7,1,1",
      LONG_LINE, "1,0,0,-8"},
     1,
     THREE_123 + COMPLEX_2,
     "cubic: 1,2: " + count(2) + "\n" +                        //
         "cubic: 0,1,2,3: a=0 : use program KWADRA\n" +        //
         "cubic: 1,x,3,4: Value 2 is not a number.\n" +        //
         "cubic: 1e39,0,0,1: Value 1 is too large.\n" +        //
         "cubic: 1e-50,1,1,1: Value 1 is too close to 0.\n" +  //
         "cubic: 1,1e7,1,1: coefficients out of range\n" +     //
         "cubic: " + LONG_SHOWN + ": " + TOO_LONG + "\n"},
    // The line is named as the dialogue echoes it: typed bytes cannot act on the terminal.
    {"ControlBytesShownInCaretForm",
     {"1,\x1b[2J,3,4\t"},
     1,
     "",
     "cubic: 1,^[[2J,3,4^I: Value 2 is not a number.\n"},
    {"EmptyArgument", {""}, 1, "", "cubic: : " + count(0) + "\n"},
    {"Words",
     {"extra", "args"},
     1,
     "",
     "cubic: extra: " + count(1) + "\ncubic: args: " + count(1) + "\n"},
    // Behind "--" nothing is an option.
    {"OptionBehindDoubleDash", {"--", "--help"}, 1, "", "cubic: --help: " + count(1) + "\n"},
    {"SecondDoubleDash", {"--", "--"}, 1, "", "cubic: --: " + count(1) + "\n"},

    // ---- "-": the lines of standard input, in the place of the "-".
    {"StandardInput",
     {"-"},
     1,
     THREE_123 + COMPLEX_2 + DOUBLE_1,
     "cubic: 1,2: " + count(2) + "\ncubic: 0,1,2,3: a=0 : use program KWADRA\n",
     // Blank lines are skipped, a carriage return before the line end is dropped, and a last
     // line without a line end is still a line.
     "1,-6,11,-6\n\n \t \n1,0,0,-8\r\n1,2\n\r\n0,1,2,3\n1,0,-3,2"},
    {"StandardInputBetweenArguments",
     {"1,0,0,-8", "-", "1,-3,3,-1"},
     0,
     COMPLEX_2 + THREE_123 + DOUBLE_1 + TRIPLE_1,
     "",
     "1,-6,11,-6\n1,0,-3,2\n"},
    // The input is read once: a second "-" finds it ended.
    {"StandardInputTwice", {"-", "-"}, 0, THREE_123, "", "1,-6,11,-6\n"},
    {"StandardInputBehindDoubleDash", {"--", "-"}, 0, THREE_123, "", "1,-6,11,-6\n"},
    {"EmptyInput", {"-"}, 0, "", "", ""},
    {"DialogueAnswersAreNoEquations",
     {"-"},
     1,
     "",
     "cubic: 0,1,2,3: a=0 : use program KWADRA\ncubic: n: " + count(1) + "\n"},
    // A line over the limit is refused even when all that is kept of it is blank.
    {"LongBlankLine",
     {"-"},
     1,
     THREE_123,
     "cubic: " + std::string(1000, ' ') + "...: " + TOO_LONG + "\n",
     std::string(5000, ' ') + "1,2,3,4\n1,-6,11,-6\n"},
    // ---- --exact: the same forms with the exact solver. The roots of (x - 1)(x - 2)(x - 3) come
    // in ascending order; x^3 - 1/1000 has the root 0.1 and the pair -0.05 +- i sqrt(3)/20, and
    // x^2 (x - 1e9) lies beyond the single-precision method's range.
    {"ExactEquations",
     {"--exact", "1,-6,11,-6", "1,0,0,-0.001", "1,-1e9,0,0", "0,1,2,3", "1,2"},
     1,
     EXACT_123 + "1 real and 2 complex roots:\nx1  = 0.1\nx2,3=-0.05 +/- i * 0.08660254\n"
                 "1 separate and 2 identical real roots:\nx1= 1e+09     x2=x3= 0\n",
     "cubic: 0,1,2,3: a=0 : use program KWADRA\ncubic: 1,2: " + count(2) + "\n"},
    // --exact takes every magnitude up to 1e+-10000, both included, and refuses beyond it with
    // the default mode's texts, which still refuses 1e39: x^3 = -1e-10000 and 1e39 x^3 = -1.
    {"ExactTakesMagnitudesUpTo1E10000",
     {"--exact", "1e10000,0,0,1", "1e39,0,0,1", "1,2e10000,1,1", "1,0,9e-10001,1"},
     1,
     "1 real and 2 complex roots:\nx1  =-4.641589e-3334\nx2,3= 2.320794e-3334 +/- i * "
     "4.019734e-3334\n"
     "1 real and 2 complex roots:\nx1  =-1e-13\nx2,3= 5e-14 +/- i * 8.660254e-14\n",
     "cubic: 1,2e10000,1,1: Value 2 is too large.\ncubic: 1,0,9e-10001,1: Value 3 is too close "
     "to 0.\n"},
    {"DefaultModeRefusesBeyondTheReals",
     {"1e39,0,0,1"},
     1,
     "",
     "cubic: 1e39,0,0,1: Value 1 is too large.\n"},
    // Every argument is looked at first: --exact behind the equations counts for them too.
    {"ExactBehindEquations",
     {"1,-6,11,-6", "-", "--exact"},
     0,
     EXACT_123 + EXACT_123,
     "",
     "1,-6,11,-6\n"},
    {"ExactBehindDoubleDashIsAnEquation",
     {"--", "--exact"},
     1,
     "",
     "cubic: --exact: " + count(1) + "\n"},
    {"ExactHelp", {"--exact", "--help"}, 0, HELP, ""},
    // The dialogue with the exact solver: the same screens, the exact report.
    {"ExactSession", {"--exact"}, 0, SESSION, ""},
    {"ExactSessionReport",
     {"--exact"},
     0,
     std::string(24, '\n') +
         "SOLVE A CUBIC EQUATION\n     a*x^3 + b*x^2 + c*x + d = 0\n\n"
         "Enter a,b,c,d (separated by comma's) : 1,2\n" +
         count(2) + "\n" + "Enter a,b,c,d (separated by comma's) : 1,-6,11,-6\n\n" + EXACT_123 +
         "\nSolve another equation? (Y/N) : no\n",
     "",
     "1,2\n1,-6,11,-6\nn\n"},
    {"LongLineFromInput",
     {"-"},
     1,
     THREE_123,
     "cubic: " + LONG_SHOWN + ": " + TOO_LONG + "\n",
     LONG_LINE + "\n1,-6,11,-6\n"},
    // ---- --json: one object a line on standard output for every equation, nothing on standard
    // error, the roots by real part.
    {"JsonEachPattern",
     {"--json", "1,-6,11,-6", "1,0,-3,2", "1,-3,3,-1", "1,0,0,-8"},
     0,
     json_solved(1, "1,-6,11,-6", false, "distinct",
                 {{"1", "0", 1}, {"2", "0", 1}, {"3", "0", 1}}) +
         json_solved(2, "1,0,-3,2", false, "double", {{"-2", "0", 1}, {"1", "0", 2}}) +
         json_solved(3, "1,-3,3,-1", false, "triple", {{"1", "0", 3}}) +
         json_solved(4, "1,0,0,-8", false, "complex",
                     {{"-1", "-1.732051", 1}, {"-1", "1.732051", 1}, {"2", "0", 1}}),
     ""},
    // The method's misnamed pattern is kept, its roots sorted; the exact one names the double root.
    {"JsonMethodAndExact",
     {"--json", "1,26,220,600"},
     0,
     json_solved(1, "1,26,220,600", false, "distinct",
                 {{"-10.00232", "0", 1}, {"-9.99768", "0", 1}, {"-6", "0", 1}}),
     ""},
    {"JsonExact",
     {"--exact", "1,26,220,600", "1,0,0,-0.001", "--json"},
     0,
     json_solved(1, "1,26,220,600", true, "double", {{"-10", "0", 2}, {"-6", "0", 1}}) +
         json_solved(2, "1,0,0,-0.001", true, "complex",
                     {{"-0.05", "-0.08660254", 1}, {"-0.05", "0.08660254", 1}, {"0.1", "0", 1}}),
     ""},
    // Every refusal of the dialogue, in its place with its text; the status tells of them.
    {"JsonRefusalsInPlace",
     {"--json", "abc", "0,1,1,1", "1,1e7,1,1", "1,-6,11,-6", ""},
     1,
     json_refused(1, "abc", count(1)) + json_refused(2, "0,1,1,1", "a=0 : use program KWADRA") +
         json_refused(3, "1,1e7,1,1", "coefficients out of range") +
         json_solved(4, "1,-6,11,-6", false, "distinct",
                     {{"1", "0", 1}, {"2", "0", 1}, {"3", "0", 1}}) +
         json_refused(5, "", count(0)),
     ""},
    // Without equations standard input is read; its blank lines count but give no object, and
    // the arguments and the lines of "-" are counted together.
    {"JsonReadsStandardInput",
     {"--json"},
     0,
     json_solved(1, "1,-3,3,-1", false, "triple", {{"1", "0", 3}}) +
         json_solved(4, "1,-3,3,-1", false, "triple", {{"1", "0", 3}}),
     "",
     "1,-3,3,-1\n\n \t\n1,-3,3,-1\n"},
    {"JsonArgumentsAndStandardInputCountedTogether",
     {"--json", "1,-3,3,-1", "-", "1,-3,3,-1"},
     1,
     json_solved(1, "1,-3,3,-1", false, "triple", {{"1", "0", 3}}) +
         json_refused(2, "x", count(1)) +
         json_solved(4, "1,-3,3,-1", false, "triple", {{"1", "0", 3}}) +
         json_solved(5, "1,-3,3,-1", false, "triple", {{"1", "0", 3}}),
     "",
     "x\n\n1,-3,3,-1\n"},
    // Strings escaped as JSON asks, everything beyond ASCII as \\uXXXX, and a byte that is not
    // UTF-8 as the text \\xHH.
    {"JsonEscapesTheInput",
     {"--json", "1,\"\\\t\x1b[2J", "1,\xc3\xa9,\xf0\x9f\x98\x80,\xe2\x80\xae", "1,\xff\xc3"},
     1,
     json_refused(1, "1,\\\"\\\\\\t\\u001B[2J", count(2)) +
         json_refused(2, "1,\\u00E9,\\uD83D\\uDE00,\\u202E", "Value 2 is not a number.") +
         json_refused(3, "1,\\\\xFF\\\\xC3", count(2)),
     ""},
    // A size outside 20x6 to 1000x1000, or a picture among JSON lines, is refused as an unknown
    // argument is.
    {"PlotTooSmall",
     {"--plot=19x6", "1,-6,11,-6"},
     2,
     "",
     "cubic: --plot takes a size COLUMNSxROWS from 20x6 to 1000x1000, not '19x6'\n" + USAGE},
    {"PlotSizeNotASize",
     {"--plot=72", "1,-6,11,-6"},
     2,
     "",
     "cubic: --plot takes a size COLUMNSxROWS from 20x6 to 1000x1000, not '72'\n" + USAGE},
    {"PlotWithJson",
     {"--plot", "--json", "1,-6,11,-6"},
     2,
     "",
     "cubic: --plot draws for the text reports, not for --json\n" + USAGE},
    // A refused line has no picture.
    {"PlotNotForRefusals",
     {"--plot=20x6", "0,1,2,3"},
     1,
     "",
     "cubic: 0,1,2,3: a=0 : use program KWADRA\n"},
    // ---- --digits N: the exact solver's values to N digits; beyond seven a root a line.
    {"DigitsThirty",
     {"--digits", "30", "1,0,0,-2", "1,-6,11,-6"},
     0,
     "1 real and 2 complex roots:\n"
     "x1  = 1.25992104989487316476721060728\n"
     "x2,3=-0.629960524947436582383605303639 +/- i * 1.09112363597172140356007261419\n"
     "three separate real roots:\nx1= 1\nx2= 2\nx3= 3\n",
     ""},
    {"DigitsFewAndJoined",
     {"--digits=3", "1,0,0,-2"},
     0,
     "1 real and 2 complex roots:\nx1  = 1.26\nx2,3=-0.63 +/- i * 1.09\n",
     ""},
    {"DigitsSevenIsExact", {"--digits", "7", "1,-6,11,-6"}, 0, EXACT_123, ""},
    {"DigitsInJson",
     {"--json", "--digits", "12", "1,0,-3,2"},
     0,
     "{\"line\":1,\"input\":\"1,0,-3,2\",\"exact\":true,\"digits\":12,\"pattern\":\"double\","
     "\"roots\":[{\"re\":\"-2\",\"im\":\"0\",\"multiplicity\":1},{\"re\":\"1\",\"im\":\"0\","
     "\"multiplicity\":2}]}\n",
     ""},
    {"DigitsZero",
     {"--digits", "0", "1,2,3,4"},
     2,
     "",
     "cubic: --digits takes a whole number from 1 to 10000, not '0'\n" + USAGE},
    {"DigitsBeyondTheMost",
     {"--digits=10001"},
     2,
     "",
     "cubic: --digits takes a whole number from 1 to 10000, not '10001'\n" + USAGE},
    {"DigitsWithoutCount",
     {"1,2,3,4", "--digits"},
     2,
     "",
     "cubic: --digits takes a whole number from 1 to 10000, not ''\n" + USAGE},
    {"DigitsNotANumber",
     {"--digits", "3e2"},
     2,
     "",
     "cubic: --digits takes a whole number from 1 to 10000, not '3e2'\n" + USAGE},
    {"JsonLongLine", {"--json", LONG_LINE}, 1, json_refused(1, LONG_SHOWN, TOO_LONG), ""},
};

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, GivesItsStatusOutputAndErrors) {
  const Case& c = GetParam();
  const testing::Finished ran = run_with(c.arguments, c.input);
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
  for (const char* part : {"a*x^3 + b*x^2 + c*x + d = 0",
                           "keyboard",
                           "pipe",
                           "Y or y",
                           "N or n",
                           "Ctrl-D",
                           "Ctrl-C",
                           "Ctrl-Z",
                           "EQUATION",
                           "1,-6,11,-6",
                           "standard input",
                           "standard error",
                           "-h, --help",
                           "--exact",
                           "--version",
                           "0 when",
                           "every equation was solved",
                           "1 when the output cannot be written",
                           "an equation was refused",
                           "2 for an unknown or misused argument",
                           "--json",
                           "--plot[=COLUMNSxROWS]",
                           "--plot draws, for 1,-6,11,-6",
                           "128+n",
                           "man cubic"}) {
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

// The picture below each report: braille where the locale has UTF-8, ASCII elsewhere, never a
// colour into a pipe; in the dialogue between the report and the empty line before the question.
TEST(CommandLine, PlotStandsBelowEachReportInTheLocalesGlyphs) {
  struct Case {
    const char* locale;
    std::vector<std::string> arguments;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"C",
       {"--plot=24x6", "1,0,0,-8"},
       "",
       COMPLEX_2 + " 1 ---+------------.o'--\n"
                   "      |          .:'    \n"
                   "      |       ..:'      \n"
                   "-9 .......:''''         \n"
                   "                    2   \n"
                   "   -0.5              2.5\n"},
      {"C.UTF-8",
       {"1,-3,3,-1", "--plot=24x6"},
       "",
       TRIPLE_1 +
           " 1 \u2502\u2800\u2800\u2800\u2800\u2800\u2800\u2800\u2800\u2800\u2800\u2800\u2800"
           "\u2800\u2800\u2800\u2800\u2800\u2880\u2864\u281e\n"
           "   \u2502\u2800\u2800\u2800\u2800\u2800\u2800\u2800\u2800\u2800\u2880\u28c0\u28c0"
           "\u28c0\u28c0\u28e0\u2824\u2816\u280b\u2800\u2800\n"
           " 0 \u253c\u2500\u28e0\u2834\u2812\u280b\u2809\u2809\u2809\u2809\u25cf\u2500\u2500"
           "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\n"
           "-1 \u2874\u281a\u2801\u2800\u2800\u2800\u2800\u2800\u2800\u2800\u2800\u2800\u2800"
           "\u2800\u2800\u2800\u2800\u2800\u2800\u2800\u2800\n"
           "             1          \n"
           "   0                   2\n"},
      {"C",
       {"--plot=24x6"},
       "1,0,-3,2\nn\n",
       std::string(24, '\n') +
           "SOLVE A CUBIC EQUATION\n     a*x^3 + b*x^2 + c*x + d = 0\n\n"
           "Enter a,b,c,d (separated by comma's) : 1,0,-3,2\n\n" +
           DOUBLE_1 +
           " 4.5     ..:':. |       \n"
           "        .:    ':.       \n"
           "       .:       ':.    .\n"
           "-0.5 --o--------+-'':o:'\n"
           "       -2            1  \n"
           "     -2.5            1.5\n"
           "\nSolve another equation? (Y/N) : no\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    testing::PipedRun in_locale;
    in_locale.wrapper = {"env", "-u", "NO_COLOR", std::string("LC_ALL=") + c.locale};
    in_locale.arguments = c.arguments;
    const testing::Finished ran = testing::run_piped(c.input, in_locale);
    EXPECT_EQ(ran.output, c.output);
    EXPECT_EQ(ran.errors, "");
    EXPECT_EQ(ran.status, 0);
  }
}

// A run's pictures are drawn into its gathered output, many to a block of it, and one larger than
// a block on its own: either way, with refusals on standard error between them, the output is
// that of each equation answered alone, in turn, in either glyph set and at either size.
TEST(CommandLine, PicturesOfARunAreThoseOfEachEquationAnsweredAlone) {
  std::vector<std::string> lines;
  for (int k = 0; k < 90; ++k) {
    lines.push_back(k % 30 == 7   ? "0,1,2,3"
                    : k % 30 == 8 ? "x"
                                  : std::to_string(k % 5 + 1) + "," + std::to_string(k - 45) + "," +
                                        std::to_string(k % 7 - 3) + ".5,-" + std::to_string(k * k));
  }
  struct Case {
    const char* locale;
    const char* size;
    std::size_t equations;  // the first ones of `lines`
  };
  // 90 pictures of 72x18 fill several blocks; one of 1000x1000 alone is larger than one.
  const Case cases[] = {{"C", "--plot=72x18", 90},
                        {"C.UTF-8", "--plot=72x18", 90},
                        {"C", "--plot=1000x1000", 3},
                        {"C.UTF-8", "--plot=1000x1000", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.size);
    testing::PipedRun how;
    how.wrapper = {"env", "-u", "NO_COLOR", std::string("LC_ALL=") + c.locale};
    std::string input;
    std::string output;
    std::string errors;
    int status = 0;
    for (std::size_t k = 0; k < c.equations; ++k) {
      input += lines[k] + "\n";
      how.arguments = {c.size, lines[k]};
      const testing::Finished alone = testing::run_piped("", how);
      output += alone.output;
      errors += alone.errors;
      status = std::max(status, alone.status);
    }
    how.arguments = {c.size, "-"};
    const testing::Finished ran = testing::run_piped(input, how);
    EXPECT_EQ(ran.output, output);
    EXPECT_EQ(ran.errors, errors);
    EXPECT_EQ(ran.status, status);
    EXPECT_NE(output.find(c.locale[1] == '.' ? "\u25cf" : "o"), std::string::npos);
  }
}

// A refused line is named as the session echoes it, which depends on the locale's characters: a
// minus sign U+2212 in UTF-8 is shown as itself, and as the bytes' caret form in the C locale. A
// character that would reorder the text around it (U+202E, U+2066) is shown by its bytes in
// either, wherever the line is shown: in a refusal, in the echo of the session, and in the name
// of an unknown argument.
// Where standard output and standard error are one pipe, each refusal stands between the reports
// of the lines around it; where they are two, each holds its own lines in order.
TEST(CommandLine, RefusalsStandInTheirPlaceWhereBothOutputsAreOne) {
  const std::string input = "1,-6,11,-6\nabc\n1,0,0,-8\n0,1,2,3\n1,-6,11,-6\n";
  testing::PipedRun how;
  how.arguments = {"-"};
  how.errors_into_output = true;
  const testing::Finished together = testing::run_piped(input, how);
  EXPECT_EQ(together.status, 1);
  EXPECT_EQ(together.output, THREE_123 + "cubic: abc: " + count(1) + "\n" + COMPLEX_2 +
                                 "cubic: 0,1,2,3: a=0 : use program KWADRA\n" + THREE_123);
  how.errors_into_output = false;
  const testing::Finished apart = testing::run_piped(input, how);
  EXPECT_EQ(apart.status, 1);
  EXPECT_EQ(apart.output, THREE_123 + COMPLEX_2 + THREE_123);
  EXPECT_EQ(apart.errors,
            "cubic: abc: " + count(1) + "\ncubic: 0,1,2,3: a=0 : use program KWADRA\n");
}

TEST(CommandLine, RefusedLineIsNamedAsTheEchoShowsItInTheLocale) {
  const struct {
    std::string locale;
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string output_part;  // found in standard output
    std::string errors;
  } cases[] = {
      {"C.UTF-8", {"1,\u22122,3,4"}, "", 1, "", "cubic: 1,\u22122,3,4: Value 2 is not a number.\n"},
      {"C", {"1,\u22122,3,4"}, "", 1, "", "cubic: 1,M-bM-^HM-^R2,3,4: Value 2 is not a number.\n"},
      {"C.UTF-8",
       {"1,\u202e2,3,4"},
       "",
       1,
       "",
       "cubic: 1,M-bM-^@M-.2,3,4: Value 2 is not a number.\n"},
      {"C.UTF-8", {"--\u2212\u202e"}, "", 2, "", refused("--\u2212M-bM-^@M-.")},
      {"C.UTF-8",
       {},
       "1,\u20662,3,4\nn\n",
       0,
       "(separated by comma's) : 1,M-bM-^AM-&2,3,4\nValue 2 is not a number.\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale + " " + (c.arguments.empty() ? c.input : c.arguments[0]));
    testing::PipedRun in_locale;
    in_locale.wrapper = {"env", "LC_ALL=" + c.locale};
    in_locale.arguments = c.arguments;
    const testing::Finished ran = testing::run_piped(c.input, in_locale);
    if (c.output_part.empty()) {
      EXPECT_EQ(ran.output, "");
    } else {
      EXPECT_NE(ran.output.find(c.output_part), std::string::npos) << ran.output;
    }
    EXPECT_EQ(ran.errors, c.errors);
    EXPECT_EQ(ran.status, c.status);
  }
}

// The same failures for the reports of equations: a full disk ends the program with one line and
// the status 1, whatever it has written before.
TEST(CommandLine, ReportsThatCannotBeWrittenEndWithOneErrorLineAndStatusOne) {
  const int input = memfd_create("input", MFD_CLOEXEC);
  const std::string lines = repeated("1,-6,11,-6\n", 10000);
  ASSERT_EQ(write(input, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"1,-6,11,-6"}, std::vector<std::string>{"-"}}) {
    SCOPED_TRACE(arguments[0]);
    lseek(input, 0, SEEK_SET);
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    const int errors = memfd_create("errors", MFD_CLOEXEC);
    EXPECT_EQ(run_on(arguments, input, full, errors), 1);
    EXPECT_EQ(contents(errors), "cubic: cannot write the output: No space left on device\n");
    close(full);
    close(errors);
  }
  close(input);
}

// Standard input that cannot be read (a directory, a descriptor open for writing only) ends the
// lines of "-" with one line on standard error, once however many "-" ask for it; the equations
// behind it are still answered, and the status says that something failed.
TEST(CommandLine, AnUnreadableInputIsReportedAndTheRestAnswered) {
  const struct {
    const char* path;
    int flags;
    const char* errors;
  } inputs[] = {{"/tmp", O_RDONLY | O_DIRECTORY, "cubic: -: Is a directory\n"},
                {"/dev/null", O_WRONLY, "cubic: -: Bad file descriptor\n"}};
  for (const auto& in : inputs) {
    for (const bool exact : {false, true}) {
      SCOPED_TRACE(std::string(in.path) + (exact ? " --exact" : ""));
      std::vector<std::string> arguments = {"1,0,0,-8", "-", "-", "1,-6,11,-6"};
      if (exact) {
        arguments.insert(arguments.begin(), "--exact");
      }
      const int input = open(in.path, in.flags | O_CLOEXEC);
      const int output = memfd_create("output", MFD_CLOEXEC);
      const int errors = memfd_create("errors", MFD_CLOEXEC);
      EXPECT_EQ(run_on(arguments, input, output, errors), 1);
      EXPECT_EQ(contents(output), COMPLEX_2 + (exact ? EXACT_123 : THREE_123));
      EXPECT_EQ(contents(errors), in.errors);
      for (const int fd : {input, output, errors}) {
        close(fd);
      }
    }
  }
}

// A reader that goes away ends the reports quietly by SIGPIPE, as it ends the session; a parent
// that ignores SIGPIPE gets the failed write reported instead.
TEST(CommandLine, ReportsEndBySigpipeWhenTheReaderGoesAway) {
  struct Ending {
    std::vector<std::string> wrapper;
    std::string errors;
    int status;
  };
  const Ending endings[] = {
      {{}, "", 128 + SIGPIPE},
      {{"bash", "-c", "trap '' PIPE; exec \"$0\" \"$@\""},
       "cubic: cannot write the output: Broken pipe\n",
       1},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.wrapper.empty() ? "SIGPIPE as a shell leaves it" : "SIGPIPE ignored");
    testing::PipedRun closing_early;
    closing_early.arguments = {"-"};
    closing_early.wrapper = ending.wrapper;
    closing_early.read_output_up_to = 1000;
    const testing::Finished ran =
        testing::run_piped(repeated("1,-6,11,-6\n", 100000), closing_early);
    EXPECT_EQ(ran.output, repeated(THREE_123, 20).substr(0, 1000));
    EXPECT_EQ(ran.errors, ending.errors);
    EXPECT_EQ(ran.status, ending.status);
  }
}

// Equations from standard input take the same memory however many lines come and however long
// they are: each line is kept only up to the limit.
TEST(CommandLine, StandardInputKeepsMemoryFlat) {
#ifdef CUBIC_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator and shadow memory say nothing of the program's own";
#endif
  // The last report is one that no line before it gives, so that the output ends with it only
  // once every line has been read.
  testing::PipedRun hold;
  hold.arguments = {"-"};
  hold.hold_input_until = COMPLEX_2;
  const testing::Finished few =
      testing::run_piped(repeated("1,-6,11,-6\n", 1000) + "1,0,0,-8\n", hold);
  const testing::Finished many = testing::run_piped(
      repeated("1,-6,11,-6\n1,2\n", 100000) + std::string(10 << 20, '7') + "\n1,0,0,-8\n", hold);
  ASSERT_EQ(few.status, 0);
  ASSERT_EQ(many.status, 1);
  ASSERT_EQ(many.output.size(), 100000 * THREE_123.size() + COMPLEX_2.size());
  ASSERT_GT(few.peak_kib, 0);
  EXPECT_LE(many.peak_kib, few.peak_kib + 1024) << "few: " << few.peak_kib << " KiB";
}

// On a terminal the program shows what it would show on a pipe and nothing else, and the
// terminal's settings stay as they were: an unknown argument ends the program before the session
// would take the terminal over, and equations, from the arguments or typed, are answered without
// it (no prompt, no line editor; the terminal's own line mode shows what is typed).
TEST(CommandLine, WithoutTheSessionTheTerminalStaysAsItWas) {
  struct OnTerminal {
    std::vector<std::string> arguments;
    std::string typed;  // written to the terminal before the program starts
    int status;
    std::string screen;  // each line end turned into a carriage return and a line feed
  };
  const OnTerminal cases[] = {
      {{"--bogus"},
       "",
       2,
       "cubic: unknown argument '--bogus'\r\nUsage: cubic [--exact] [--digits N] "
       "[--plot[=COLUMNSxROWS]] [EQUATION | -]...\r\n"
       "       cubic --json [--exact] [--digits N] [EQUATION | -]...\r\n"
       "       cubic -h | --help | --version\r\n"},
      {{"1,-6,11,-6", "1,2"},
       "",
       1,
       "three separate real roots:\r\nx1= 1         x2= 3         x3= 2\r\n"
       "cubic: 1,2: " +
           count(2) + "\r\n"},
      // Ctrl-D on the empty line after the equation ends the input.
      {{"-"},
       "1,0,0,-8\n\x04",
       0,
       "1,0,0,-8\r\n1 real and 2 complex roots:\r\nx1  = 2\r\nx2,3=-1 +/- i * 1.732051\r\n"},
  };
  for (const OnTerminal& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(terminal, &before), 0);
    ASSERT_EQ(write(master, c.typed.data(), c.typed.size()), static_cast<ssize_t>(c.typed.size()));

    EXPECT_EQ(run_on(c.arguments, terminal, terminal, terminal), c.status);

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
    EXPECT_EQ(screen, c.screen);
    close(terminal);
    close(master);
  }
}

}  // namespace
}  // namespace cubic
