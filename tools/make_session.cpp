// make_session: writes a piped session for the program, varied enough that two builds which give
// the same bytes for it agree on every path of the solver and the arithmetic that a user reaches.
//
//   make_session PASSES [SEED]   (defaults: 20000 passes, seed 1)
//
// Each pass is one line of coefficients, now and then after a line that the program refuses (too
// few numbers, a word), then the answer to the repeat question, now and then after keys that the
// program ignores; the last answer is "n". The coefficients come from a fixed-seed generator:
//   cubics built from whole, decimal or tiny roots, with each root pattern (three separate, a
//   double, a triple, a complex pair), so that the discriminant lands on, near and away from the
//   snap threshold; random decimals of 1 to 9 digits; numbers in exponent form over the whole
//   range of Real, subnormals and values near the largest included; and a leading zero, which is
//   refused. Every number is written as text, in fixed or exponent form, with optional signs and
//   spaces.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

std::mt19937_64 random_engine;

int uniform(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random_engine);
}

bool chance(double p) {
  return std::bernoulli_distribution(p)(random_engine);
}

std::string text_of(double value) {
  char buffer[64];
  switch (uniform(0, 3)) {
    case 0:
      std::snprintf(buffer, sizeof buffer, "%.*g", uniform(1, 9), value);
      break;
    case 1:
      std::snprintf(buffer, sizeof buffer, "%.*f", uniform(0, 6), value);
      break;
    case 2:
      std::snprintf(buffer, sizeof buffer, "%.*E", uniform(0, 8), value);
      break;
    default:
      std::snprintf(buffer, sizeof buffer, "%.9g", value);
      break;
  }
  std::string text = buffer;
  if (!std::signbit(value) && chance(0.05)) {
    text = "+" + text;
  }
  if (chance(0.1)) {
    text = " " + text + " ";
  }
  return text;
}

// A root: whole, decimal, or small.
double root() {
  switch (uniform(0, 2)) {
    case 0:
      return uniform(-20, 20);
    case 1:
      return uniform(-99999, 99999) / 1000.0;
    default:
      return uniform(-999, 999) * 1e-4;
  }
}

// The coefficients of a (x - r1)(x - r2)(x - r3), or of a (x - r)(x^2 + p x + q) with p^2 < 4q.
void from_roots(double c[4]) {
  const double a = chance(0.5) ? 1 : uniform(-9, 9) + 0.5;
  const int pattern = uniform(0, 3);
  double b2, b1, b0;  // the quadratic factor x^2 + b2 x + b1, or a root pair
  const double r = root();
  if (pattern == 3) {
    const double re = root();
    const double im = std::abs(root()) + 0.001;
    b2 = -2 * re;
    b1 = re * re + im * im;
  } else {
    const double s = pattern == 0 ? root() : r;  // pattern 1, 2: a double root
    const double t = pattern == 2 ? r : root();  // pattern 2: a triple root
    b2 = -(s + t);
    b1 = s * t;
  }
  b0 = -r;
  c[0] = a;
  c[1] = a * (b2 + b0);
  c[2] = a * (b1 + b2 * b0);
  c[3] = a * (b1 * b0);
}

double random_decimal() {
  const double digits = uniform(1, 999999999);
  return (chance(0.5) ? -1 : 1) * digits * std::pow(10.0, uniform(-12, 6));
}

double random_exponent_form() {
  const double m = uniform(1, 9999) / 1000.0;
  return (chance(0.5) ? -1 : 1) * m * std::pow(10.0, uniform(-41, 37));
}

void pass(bool last) {
  if (chance(0.03)) {
    std::printf("%s\n", chance(0.5) ? "1,2" : "one,two,three,four");
  }
  double c[4];
  const int family = uniform(0, 9);
  if (family <= 5) {
    from_roots(c);
  } else {
    for (double& v : c) {
      v = family <= 7 ? random_decimal() : random_exponent_form();
    }
  }
  if (chance(0.03)) {
    c[0] = 0;
  }
  std::printf("%s,%s,%s,%s\n", text_of(c[0]).c_str(), text_of(c[1]).c_str(), text_of(c[2]).c_str(),
              text_of(c[3]).c_str());
  if (chance(0.05)) {
    std::printf("q\n");
  }
  std::printf("%s\n", last ? "n" : (chance(0.5) ? "y" : "Y"));
}

}  // namespace

int main(int argc, char** argv) {
  const long passes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  random_engine.seed(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
  for (long i = 0; i < passes; ++i) {
    pass(i == passes - 1);
  }
}
