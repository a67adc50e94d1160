// The solver's kernel against the cubic solvers of GSL and Boost.Math, on the same cubics in one
// run, and the console's number form and line reader per call.
//
// Kernel: reduce_cubic, classify_roots and the root values of the report, everything but
// writing. GSL's solvers take the monic form, so the division by a is part of their cost.
#include <benchmark/benchmark.h>
#include <gsl/gsl_complex.h>
#include <gsl/gsl_poly.h>
#include <unistd.h>

#include <array>
#include <boost/math/tools/cubic_roots.hpp>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "numbers/number_format.hpp"
#include "numbers/number_parse.hpp"
#include "solver/solver.hpp"
#include "solver/steps.hpp"

namespace {

using cubic::Coefficients;
using cubic::Real;

constexpr std::size_t CUBIC_COUNT = 1'000'000;

// A Real in [lo, hi) from 24 random bits: the same values on every platform, unlike the
// library's distributions, whose algorithms are left to each implementation.
Real uniform(std::mt19937& bits, Real lo, Real hi) {
  const Real unit = static_cast<Real>(bits() >> 8) * 0x1p-24f;
  return lo + unit * (hi - lo);
}

// The benchmarks' argument for each root pattern.
std::size_t pattern_index(cubic::RootCase root_case) {
  switch (root_case) {
    case cubic::RootCase::ThreeDistinctReal:
      return 1;
    case cubic::RootCase::RepeatedReal:
      return 2;
    case cubic::RootCase::OneRealComplexPair:
      return 3;
  }
  return 0;  // not reached: every pattern has its case
}

// Fixed seed; all coefficients in [-10, 10], |a| >= 0.5. Index 0 holds all of them; 1, 2 and 3
// those of each root pattern (pattern_index), so that each pattern's cost shows apart:
// on random cubics the two patterns' branches alternate unpredictably, which the mix includes.
const std::vector<Coefficients>& cubics(std::int64_t pattern) {
  static const std::array<std::vector<Coefficients>, 4> by_pattern = [] {
    std::array<std::vector<Coefficients>, 4> made;
    std::mt19937 bits(20261222);
    made[0].resize(CUBIC_COUNT);
    for (Coefficients& c : made[0]) {
      const Real magnitude = uniform(bits, 0.5f, 10);
      c.a = (bits() & 1) != 0 ? magnitude : -magnitude;
      c.b = uniform(bits, -10, 10);
      c.c = uniform(bits, -10, 10);
      c.d = uniform(bits, -10, 10);
    }
    for (const Coefficients& c : made[0]) {
      cubic::ReducedCubic reduced = cubic::reduce_cubic(c);
      made[pattern_index(cubic::classify_roots(reduced))].push_back(c);
    }
    return made;
  }();
  return by_pattern[static_cast<std::size_t>(pattern)];
}

// The roots of one cubic as the reports compute them, without writing them. Each case's roots go
// to the benchmark as they are, so that none of the work can be left out.
void kernel(const Coefficients& coefficients) {
  cubic::ReducedCubic reduced = cubic::reduce_cubic(coefficients);
  switch (cubic::classify_roots(reduced)) {
    case cubic::RootCase::ThreeDistinctReal: {
      const cubic::ThreeDistinctRoots x = cubic::three_distinct_roots(reduced);
      benchmark::DoNotOptimize(x);
      return;
    }
    case cubic::RootCase::RepeatedReal: {
      // Yes, we're comparing floats for equality: the report's own test for a triple root.
      if (reduced.Q == 0) {
        const Real x = cubic::round_root(0, reduced.s);
        benchmark::DoNotOptimize(x);
        return;
      }
      const cubic::SeparateAndDoubleRoots x = cubic::separate_and_double_roots(reduced);
      benchmark::DoNotOptimize(x);
      return;
    }
    case cubic::RootCase::OneRealComplexPair: {
      const cubic::ComplexPairRoots x = cubic::complex_pair_roots(reduced);
      benchmark::DoNotOptimize(x);
      return;
    }
  }
}

// Runs `solve` over every cubic per iteration; the time is reported per solve.
template <typename Solve>
void over_all_cubics(benchmark::State& state, Solve solve) {
  const std::vector<Coefficients>& all = cubics(state.range(0));
  for (auto _ : state) {
    for (const Coefficients& c : all) {
      solve(c);
    }
  }
  // Seconds per solve; printed with an SI prefix ("52.1n" is 52.1 ns).
  state.counters["per_solve"] = benchmark::Counter(
      static_cast<double>(all.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Cubic(benchmark::State& state) {
  over_all_cubics(state, [](const Coefficients& c) { kernel(c); });
}

void GslSolveCubic(benchmark::State& state) {
  over_all_cubics(state, [](const Coefficients& c) {
    const double a = c.a;
    double x0 = 0;
    double x1 = 0;
    double x2 = 0;
    const int found = gsl_poly_solve_cubic(c.b / a, c.c / a, c.d / a, &x0, &x1, &x2);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(x0);
    benchmark::DoNotOptimize(x1);
    benchmark::DoNotOptimize(x2);
  });
}

void GslComplexSolveCubic(benchmark::State& state) {
  over_all_cubics(state, [](const Coefficients& c) {
    const double a = c.a;
    gsl_complex z0;
    gsl_complex z1;
    gsl_complex z2;
    const int found = gsl_poly_complex_solve_cubic(c.b / a, c.c / a, c.d / a, &z0, &z1, &z2);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(z0);
    benchmark::DoNotOptimize(z1);
    benchmark::DoNotOptimize(z2);
  });
}

void BoostCubicRootsFloat(benchmark::State& state) {
  over_all_cubics(state, [](const Coefficients& c) {
    const std::array<float, 3> roots = boost::math::tools::cubic_roots(c.a, c.b, c.c, c.d);
    benchmark::DoNotOptimize(roots);
  });
}

void BoostCubicRootsDouble(benchmark::State& state) {
  over_all_cubics(state, [](const Coefficients& c) {
    const std::array<double, 3> roots = boost::math::tools::cubic_roots<double>(c.a, c.b, c.c, c.d);
    benchmark::DoNotOptimize(roots);
  });
}

BENCHMARK(Cubic)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(3);
BENCHMARK(GslSolveCubic)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(3);
BENCHMARK(GslComplexSolveCubic)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(3);
BENCHMARK(BoostCubicRootsFloat)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(3);
BENCHMARK(BoostCubicRootsDouble)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(3);

// ---- Console forms, per call --------------------------------------------------------------------

void WriteNumber(benchmark::State& state) {
  // Values of the forms a report writes: whole, fixed with a fraction, small, exponent form.
  const std::array<Real, 8> values = {1.0f,       -0.87298f,    6.87298f,  1.7320508f,
                                      -10.00232f, 0.002583744f, 1.2345e7f, -3e-6f};
  std::size_t i = 0;
  char text[cubic::detail::NUMBER_TEXT_ROOM];
  for (auto _ : state) {
    const std::size_t length = cubic::detail::format_number(values[i++ % values.size()], text);
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(text);
  }
}

void ReadNumberLine(benchmark::State& state) {
  const std::array<std::string, 4> lines = {"1,-6,11,-6", "2, -6, -9.5, 6", "1,0,-3,2.00002",
                                            "1.5E+2,+.5,1e-3,-0.003"};
  std::array<cubic::Number, 4> numbers;
  std::size_t i = 0;
  for (auto _ : state) {
    std::string problem = cubic::parse_numbers(lines[i++ % lines.size()], numbers);
    benchmark::DoNotOptimize(problem);
    benchmark::DoNotOptimize(numbers);
  }
}

BENCHMARK(WriteNumber);
BENCHMARK(ReadNumberLine);

// ---- Report -------------------------------------------------------------------------------------

// The usual console table, then each solver's time per solve as a ratio to ours.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) == 1 ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto found = run.counters.find("per_solve");
      if (found != run.counters.end() && run.run_type == Run::RT_Iteration) {
        per_solve_[run.benchmark_name()] = found->second.value * 1e9;
      }
    }
  }

  // One table per set of cubics: the benchmarks are named "Solver/pattern".
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [pattern, label] : {std::pair{"0", "all"}, std::pair{"1", "three real roots"},
                                         std::pair{"3", "a complex pair"}}) {
      const auto ours = per_solve_.find(std::string("Cubic/") + pattern);
      if (ours == per_solve_.end()) {
        continue;
      }
      std::printf("\nsolver, %-16s %12s %14s\n", label, "ns/solve", "ratio to ours");
      for (const auto& [name, ns] : per_solve_) {
        const std::size_t slash = name.find('/');
        if (slash != std::string::npos && name.substr(slash + 1) == pattern) {
          std::printf("%-24s %12.1f %14.2f\n", name.substr(0, slash).c_str(), ns,
                      ns / ours->second);
        }
      }
    }
  }

 private:
  std::map<std::string, double> per_solve_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
