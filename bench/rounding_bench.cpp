// ns per call of the correctly rounded functions, beside the platform's float function and the
// MPFR slow path alone, on the same inputs:
//   atan: magnitudes spread evenly in the exponent from 2^-20 to 2^20, both signs;
//   cos:  uniform in [-8, 8], the range of the solver's angles and a little beyond;
//   pow:  spread evenly in the exponent from 2^-40 to 2^40.
// One input a call, taken in turn from a table of 4096 drawn from a fixed seed, so that the
// branch predictor cannot learn the results.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "console/arithmetic/arithmetic.hpp"
#include "console/arithmetic/rounding.hpp"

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
const std::vector<Real> COS_INPUTS = uniform(-8, 8);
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
void AtanPlatformDouble(benchmark::State& s) {
  run(s, ATAN_INPUTS, [](Real x) { return static_cast<Real>(std::atan(double{x})); });
}
void AtanMpfr(benchmark::State& s) {
  run(s, ATAN_INPUTS, cubic::detail::slow_atan);
}
void Cos(benchmark::State& s) {
  run(s, COS_INPUTS, cubic::real_cos);
}
void CosPlatformFloat(benchmark::State& s) {
  run(s, COS_INPUTS, [](Real x) { return std::cos(x); });
}
void CosPlatformDouble(benchmark::State& s) {
  run(s, COS_INPUTS, [](Real x) { return static_cast<Real>(std::cos(double{x})); });
}
void CosMpfr(benchmark::State& s) {
  run(s, COS_INPUTS, cubic::detail::slow_cos);
}
void PowOneThird(benchmark::State& s) {
  run(s, POW_INPUTS, cubic::real_pow_one_third);
}
void PowOneThirdPlatformFloat(benchmark::State& s) {
  run(s, POW_INPUTS, [](Real x) { return std::pow(x, cubic::ONE_THIRD); });
}
void PowOneThirdPlatformDouble(benchmark::State& s) {
  run(s, POW_INPUTS,
      [](Real x) { return static_cast<Real>(std::pow(double{x}, double{cubic::ONE_THIRD})); });
}
void PowOneThirdMpfr(benchmark::State& s) {
  run(s, POW_INPUTS, cubic::detail::slow_pow_one_third);
}

BENCHMARK(Atan);
BENCHMARK(AtanPlatformFloat);
BENCHMARK(AtanPlatformDouble);
BENCHMARK(AtanMpfr);
BENCHMARK(Cos);
BENCHMARK(CosPlatformFloat);
BENCHMARK(CosPlatformDouble);
BENCHMARK(CosMpfr);
BENCHMARK(PowOneThird);
BENCHMARK(PowOneThirdPlatformFloat);
BENCHMARK(PowOneThirdPlatformDouble);
BENCHMARK(PowOneThirdMpfr);

}  // namespace

BENCHMARK_MAIN();
