// Times two programs in turn, A B A B, each with its standard input read from a file and its
// output thrown away, and prints the median times and the median of the ratios A / B taken one
// round at a time. On a shared machine the speed of a whole process drifts from minute to minute,
// and a program and its yardstick timed in two separate series drift apart: timed in alternation,
// each ratio compares two runs made under the same conditions.
//
//   interleaved_times ROUNDS WARMUP PROGRAM_A INPUT_A PROGRAM_B INPUT_B
//
// prints "median_a median_b ratio ratio_q1 ratio_q3", times in seconds. A program is started
// directly (found on PATH when its name has no slash), without a shell, whose own start would be
// timed with it; PROGRAM may carry arguments behind its name, separated by spaces
// ("build/cubic --exact").
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "interleaved_times: %s\n", what.c_str());
  std::exit(2);
}

// The words of a command line: its program's name, then the arguments.
std::vector<std::string> words(const std::string& command) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < command.size()) {
    const std::size_t end = std::min(command.find(' ', start), command.size());
    if (end > start) {
      result.push_back(command.substr(start, end - start));
    }
    start = end + 1;
  }
  return result;
}

// One run of `command` with `input` as its standard input and /dev/null as its output, in seconds
// from just before the start to just after the end.
double time_run(const char* command, const char* input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> parts = words(command);
  if (parts.empty()) {
    fail("an empty command");
  }
  std::vector<char*> argv;
  for (std::string& part : parts) {
    argv.push_back(part.data());
  }
  argv.push_back(nullptr);
  const char* const program = argv[0];

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
  int status = 0;
  if (error == 0 && waitpid(pid, &status, 0) != pid) {
    fail(std::string("cannot wait for ") + program);
  }
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);

  if (error != 0) {
    fail(std::string("cannot start ") + program);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(std::string(program) + " < " + input + " did not end with status 0");
  }
  return std::chrono::duration<double>(end - start).count();
}

// The value below which a share `q` of the sorted `values` lies (the nearest rank).
double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[rank];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    fail("usage: interleaved_times ROUNDS WARMUP PROGRAM_A INPUT_A PROGRAM_B INPUT_B");
  }
  const int rounds = std::atoi(argv[1]);
  const int warmup = std::atoi(argv[2]);
  if (rounds < 1 || warmup < 0) {
    fail("ROUNDS must be at least 1 and WARMUP at least 0");
  }
  const char* const a = argv[3];
  const char* const a_input = argv[4];
  const char* const b = argv[5];
  const char* const b_input = argv[6];

  std::vector<double> a_times;
  std::vector<double> b_times;
  std::vector<double> ratios;
  for (int round = -warmup; round < rounds; ++round) {
    const double a_time = time_run(a, a_input);
    const double b_time = time_run(b, b_input);
    if (round >= 0) {
      a_times.push_back(a_time);
      b_times.push_back(b_time);
      ratios.push_back(a_time / b_time);
    }
  }
  std::printf("%.9f %.9f %.4f %.4f %.4f\n", quantile(a_times, 0.5), quantile(b_times, 0.5),
              quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75));
}
