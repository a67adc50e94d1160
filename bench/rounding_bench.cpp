// ns per call of the correctly rounded functions, beside the platform's float function (not
// correctly rounded) and the project's fast-path double alone, on the same inputs:
//   atan: magnitudes spread evenly in the exponent from 2^-20 to 2^20, both signs;
//   cos:  the solver's angles T, 2pi/3 + T and 2pi/3 - T for T uniform in [0, pi/3], and uniform
//         in [-8, 8];
//   pow:  spread evenly in the exponent from 2^-40 to 2^40.
// One input a call, taken in turn from a table of 4096 drawn from a fixed seed, so that the
// branch predictor cannot learn the results.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "arithmetic/arithmetic.hpp"
#include "arithmetic/rounding.hpp"

namespace {

using cubic::Real;

constexpr std::size_t COUNT = 4096;  // a power of two: the index wraps with a mask

std::vector<Real> log_spread(int low_exponent, int high_exponent, bool both_signs) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> exponent(low_exponent, high_exponent);
  std::bernoulli_distribution negative(0.5);
  std::vector<Real> inputs(COUNT);
  for (Real& x : inputs) {
    x = static_cast<Real>(std::exp2(exponent(random)));
    if (both_signs && negative(random)) {
      x = -x;
    }
  }
  return inputs;
}

std::vector<Real> uniform(double low, double high) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(low, high);
  std::vector<Real> inputs(COUNT);
  for (Real& x : inputs) {
    x = static_cast<Real>(value(random));
  }
  return inputs;
}

const std::vector<Real> ATAN_INPUTS = log_spread(-20, 20, true);
// The angles of three real roots: T = arccos(...) / 3 lies in [0, pi/3].
std::vector<Real> solver_angles() {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> third(0, 3.14159265358979 / 3);
  std::vector<Real> inputs(COUNT);
  for (std::size_t i = 0; i < COUNT; i += 4) {
    const double t = third(random);
    inputs[i] = static_cast<Real>(t);
    inputs[i + 1] = static_cast<Real>(2.0943951023932 + t);
    inputs[i + 2] = static_cast<Real>(2.0943951023932 - t);
    inputs[i + 3] = static_cast<Real>(third(random));
  }
  return inputs;
}

const std::vector<Real> COS_INPUTS = uniform(-8, 8);
const std::vector<Real> SOLVER_ANGLES = solver_angles();
const std::vector<Real> POW_INPUTS = log_spread(-40, 40, false);

template <typename F>
void run(benchmark::State& state, const std::vector<Real>& inputs, F f) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(inputs[i++ & (COUNT - 1)]));
  }
}

void Atan(benchmark::State& s) {
  run(s, ATAN_INPUTS, cubic::real_atan);
}
void AtanPlatformFloat(benchmark::State& s) {
  run(s, ATAN_INPUTS, [](Real x) { return std::atan(x); });
}
void AtanFastDouble(benchmark::State& s) {
  run(s, ATAN_INPUTS, [](Real x) { return static_cast<Real>(cubic::detail::fast_double_atan(x)); });
}
void Cos(benchmark::State& s) {
  run(s, COS_INPUTS, cubic::real_cos);
}
void CosPlatformFloat(benchmark::State& s) {
  run(s, COS_INPUTS, [](Real x) { return std::cos(x); });
}
void CosSolverAngles(benchmark::State& s) {
  run(s, SOLVER_ANGLES, cubic::real_cos);
}
void CosSolverAnglesPlatformFloat(benchmark::State& s) {
  run(s, SOLVER_ANGLES, [](Real x) { return std::cos(x); });
}
void CosFastDouble(benchmark::State& s) {
  run(s, COS_INPUTS, [](Real x) { return static_cast<Real>(cubic::detail::fast_double_cos(x)); });
}
void PowOneThird(benchmark::State& s) {
  run(s, POW_INPUTS, cubic::real_pow_one_third);
}
void PowOneThirdPlatformFloat(benchmark::State& s) {
  run(s, POW_INPUTS, [](Real x) { return std::pow(x, cubic::ONE_THIRD); });
}
void PowOneThirdFastDouble(benchmark::State& s) {
  run(s, POW_INPUTS,
      [](Real x) { return static_cast<Real>(cubic::detail::fast_double_pow_one_third(x)); });
}

BENCHMARK(Atan);
BENCHMARK(AtanPlatformFloat);
BENCHMARK(AtanFastDouble);
BENCHMARK(Cos);
BENCHMARK(CosPlatformFloat);
BENCHMARK(CosFastDouble);
BENCHMARK(CosSolverAngles);
BENCHMARK(CosSolverAnglesPlatformFloat);
BENCHMARK(PowOneThird);
BENCHMARK(PowOneThirdPlatformFloat);
BENCHMARK(PowOneThirdFastDouble);

}  // namespace

BENCHMARK_MAIN();
