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
//
// Both programs run pinned to one core, the same for every run: a process that the scheduler
// moves between cores, or starts on one whose caches hold another's work, takes a different time
// from round to round, which would swamp the few per cent that a change of the program makes.
// The core is CUBIC_BENCH_CPU when that is set, else the idlest of those this process may use,
// over a quarter of a second before the first run (then named on standard error).
//
//   interleaved_times --idle-cpu
//
// prints that idlest core alone, so that a script can pin a series of measurements to one core.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

// The idle time of each core so far, in the kernel's ticks, by core number (absent cores 0).
std::vector<unsigned long long> idle_ticks() {
  std::ifstream stat("/proc/stat");
  std::vector<unsigned long long> idle;
  std::string line;
  while (std::getline(stat, line)) {
    if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') {
      continue;  // the first line sums all cores
    }
    std::istringstream fields(line.substr(3));
    std::size_t core = 0;
    unsigned long long user = 0;
    unsigned long long nice = 0;
    unsigned long long system = 0;
    unsigned long long idle_time = 0;
    fields >> core >> user >> nice >> system >> idle_time;
    if (idle.size() <= core) {
      idle.resize(core + 1);
    }
    idle[core] = idle_time;
  }
  return idle;
}

// The core that was idle the longest over a quarter of a second, of those this process may run on.
int idlest_core() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    fail("cannot read the cores this process may use");
  }
  const std::vector<unsigned long long> before = idle_ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  const std::vector<unsigned long long> after = idle_ticks();
  int best = -1;
  unsigned long long best_idle = 0;
  for (std::size_t core = 0; core < after.size() && core < before.size(); ++core) {
    const unsigned long long idle = after[core] - before[core];
    if (CPU_ISSET(core, &allowed) && (best < 0 || idle > best_idle)) {
      best = static_cast<int>(core);
      best_idle = idle;
    }
  }
  if (best < 0) {
    fail("cannot read the cores' idle times from /proc/stat");
  }
  return best;
}

// Pins this process, and so every program it starts, to `core`.
void pin_to(int core) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) {
    fail("cannot pin to core " + std::to_string(core));
  }
}

// The core given by CUBIC_BENCH_CPU, or the idlest one, which is named on standard error.
int chosen_core() {
  const char* const given = std::getenv("CUBIC_BENCH_CPU");
  if (given == nullptr || *given == '\0') {
    const int core = idlest_core();
    std::fprintf(stderr, "interleaved_times: pinned to core %d\n", core);
    return core;
  }
  char* end = nullptr;
  const long core = std::strtol(given, &end, 10);
  if (*end != '\0' || core < 0 || core >= CPU_SETSIZE) {
    fail(std::string("CUBIC_BENCH_CPU is no core number: ") + given);
  }
  return static_cast<int>(core);
}

// The value below which a share `q` of the sorted `values` lies (the nearest rank).
double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[rank];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--idle-cpu") {
    std::printf("%d\n", idlest_core());
    return 0;
  }
  if (argc != 7) {
    fail(
        "usage: interleaved_times ROUNDS WARMUP PROGRAM_A INPUT_A PROGRAM_B INPUT_B, or "
        "--idle-cpu");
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

  pin_to(chosen_core());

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
