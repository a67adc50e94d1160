// Writes arithmetic/atan_rational.hpp: the coefficients behind the fast path of real_atan.
//
// atan(z) / z, 0 <= z <= 1, as N(s) / D(s) in s = z^2 with N of degree 5, D of degree 6 and
// N(0) = D(0) = 1, close to the best fit in relative error. The fit is linearised and solved by
// least squares on 500 points of [0, 1] clustered towards both ends (Chebyshev points): each pass
// minimises the sum of w_k (f_k D(s_k) - N(s_k))^2 / D'(s_k)^2, where D' is the previous pass's
// denominator, so that the residual is close to the relative error itself, and then raises the
// weights where the error is large (Lawson's rule, w_k <- w_k |e_k|), which drives the fit towards
// equal ripples. After 40 passes the largest relative error on the points is 1.27 * 2^-53.
// Every step runs in MPFR at 400 bits; the least squares go through the normal equations, whose
// squared condition number (about 2^110) that precision leaves far behind.
//
// The header holds two sets: set 0 for |x| < 1, N and D scaled by 1/d6 so that D's top
// coefficient is 1; set 1 for |x| >= 1, -N and D with their coefficients in the reverse order
// (atan.cpp says why), and set 2, a copy of set 1, for infinities and NaNs. Each coefficient is
// the double nearest to its value.
//
// Built with the tests, one of which (GeneratedTablesAreUpToDate) checks that the header is
// what this writes. To write it anew:
//   build/tools/make_atan_rational > arithmetic/atan_rational.hpp
#include <mpfr.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr mpfr_prec_t PRECISION = 400;
constexpr int POINTS = 500;
constexpr int PASSES = 40;
constexpr int N_DEGREE = 5;
constexpr int D_DEGREE = 6;
constexpr int UNKNOWNS = N_DEGREE + D_DEGREE;  // n1..n5, d1..d6

// An MPFR number that clears itself.
class Number {
 public:
  Number() {
    mpfr_init2(value_, PRECISION);
    mpfr_set_ui(value_, 0, MPFR_RNDN);
  }
  Number(const Number& other) : Number() { mpfr_set(value_, other.value_, MPFR_RNDN); }
  Number& operator=(const Number& other) {
    mpfr_set(value_, other.value_, MPFR_RNDN);
    return *this;
  }
  ~Number() { mpfr_clear(value_); }
  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

 private:
  mpfr_t value_;
};

// c[0] + c[1] s + ... by Horner's rule.
Number evaluate(const std::vector<Number>& c, const Number& s) {
  Number sum;
  for (auto term = c.rbegin(); term != c.rend(); ++term) {
    mpfr_mul(sum.get(), sum.get(), s.get(), MPFR_RNDN);
    mpfr_add(sum.get(), sum.get(), term->get(), MPFR_RNDN);
  }
  return sum;
}

// Solves a x = b in place by Gaussian elimination with partial pivoting; a is square.
std::vector<Number> solve(std::vector<std::vector<Number>> a, std::vector<Number> b) {
  const int n = static_cast<int>(b.size());
  Number factor;
  for (int column = 0; column < n; ++column) {
    int pivot = column;
    for (int row = column + 1; row < n; ++row) {
      if (mpfr_cmpabs(a[row][column].get(), a[pivot][column].get()) > 0) {
        pivot = row;
      }
    }
    std::swap(a[column], a[pivot]);
    std::swap(b[column], b[pivot]);
    for (int row = column + 1; row < n; ++row) {
      mpfr_div(factor.get(), a[row][column].get(), a[column][column].get(), MPFR_RNDN);
      for (int k = column; k < n; ++k) {
        mpfr_fms(a[row][k].get(), factor.get(), a[column][k].get(), a[row][k].get(), MPFR_RNDN);
        mpfr_neg(a[row][k].get(), a[row][k].get(), MPFR_RNDN);
      }
      mpfr_fms(b[row].get(), factor.get(), b[column].get(), b[row].get(), MPFR_RNDN);
      mpfr_neg(b[row].get(), b[row].get(), MPFR_RNDN);
    }
  }
  std::vector<Number> x(n);
  for (int row = n - 1; row >= 0; --row) {
    Number sum = b[row];
    for (int k = row + 1; k < n; ++k) {
      mpfr_fms(sum.get(), a[row][k].get(), x[k].get(), sum.get(), MPFR_RNDN);
      mpfr_neg(sum.get(), sum.get(), MPFR_RNDN);
    }
    mpfr_div(x[row].get(), sum.get(), a[row][row].get(), MPFR_RNDN);
  }
  return x;
}

void print_row(const char* name, int j, const Number& set0, const Number& set1) {
  const double first = mpfr_get_d(set0.get(), MPFR_RNDN);
  const double second = mpfr_get_d(set1.get(), MPFR_RNDN);
  std::printf("    {%a, %a, %a},  // %s%d\n", first, second, second, name, j);
}

}  // namespace

int main() {
  std::vector<Number> s(POINTS), f(POINTS), weight(POINTS), previous(POINTS);
  Number z, angle, pi;
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  for (int k = 0; k < POINTS; ++k) {
    // s_k = (1 - cos(pi (k + 1/2) / POINTS)) / 2, inside (0, 1); f = atan(z) / z at z = sqrt(s).
    mpfr_mul_d(angle.get(), pi.get(), (k + 0.5) / POINTS, MPFR_RNDN);
    mpfr_cos(s[k].get(), angle.get(), MPFR_RNDN);
    mpfr_ui_sub(s[k].get(), 1, s[k].get(), MPFR_RNDN);
    mpfr_div_ui(s[k].get(), s[k].get(), 2, MPFR_RNDN);
    mpfr_sqrt(z.get(), s[k].get(), MPFR_RNDN);
    mpfr_atan(f[k].get(), z.get(), MPFR_RNDN);
    mpfr_div(f[k].get(), f[k].get(), z.get(), MPFR_RNDN);
    mpfr_set_ui(weight[k].get(), 1, MPFR_RNDN);
    mpfr_set_ui(previous[k].get(), 1, MPFR_RNDN);
  }

  std::vector<Number> n(N_DEGREE + 1), d(D_DEGREE + 1);
  mpfr_set_ui(n[0].get(), 1, MPFR_RNDN);
  mpfr_set_ui(d[0].get(), 1, MPFR_RNDN);
  Number largest, w, power, product, total;
  for (int pass = 0; pass < PASSES; ++pass) {
    // Normal equations of the rows w (s, ..., s^5, -f s, ..., -f s^6) x = w (f - 1),
    // w = sqrt(weight) / previous denominator.
    std::vector<std::vector<Number>> normal(UNKNOWNS, std::vector<Number>(UNKNOWNS));
    std::vector<Number> right(UNKNOWNS);
    std::vector<Number> row(UNKNOWNS);
    Number rhs;
    for (int k = 0; k < POINTS; ++k) {
      mpfr_sqrt(w.get(), weight[k].get(), MPFR_RNDN);
      mpfr_div(w.get(), w.get(), previous[k].get(), MPFR_RNDN);
      mpfr_set(power.get(), w.get(), MPFR_RNDN);
      for (int j = 0; j < D_DEGREE; ++j) {
        mpfr_mul(power.get(), power.get(), s[k].get(), MPFR_RNDN);  // w s^(j+1)
        if (j < N_DEGREE) {
          mpfr_set(row[j].get(), power.get(), MPFR_RNDN);
        }
        mpfr_mul(row[N_DEGREE + j].get(), power.get(), f[k].get(), MPFR_RNDN);
        mpfr_neg(row[N_DEGREE + j].get(), row[N_DEGREE + j].get(), MPFR_RNDN);
      }
      mpfr_sub_ui(rhs.get(), f[k].get(), 1, MPFR_RNDN);
      mpfr_mul(rhs.get(), rhs.get(), w.get(), MPFR_RNDN);
      for (int a = 0; a < UNKNOWNS; ++a) {
        for (int b = 0; b < UNKNOWNS; ++b) {
          mpfr_mul(product.get(), row[a].get(), row[b].get(), MPFR_RNDN);
          mpfr_add(normal[a][b].get(), normal[a][b].get(), product.get(), MPFR_RNDN);
        }
        mpfr_mul(product.get(), row[a].get(), rhs.get(), MPFR_RNDN);
        mpfr_add(right[a].get(), right[a].get(), product.get(), MPFR_RNDN);
      }
    }
    const std::vector<Number> x = solve(normal, right);
    for (int j = 1; j <= N_DEGREE; ++j) {
      n[j] = x[j - 1];
    }
    for (int j = 1; j <= D_DEGREE; ++j) {
      d[j] = x[N_DEGREE + j - 1];
    }

    // Relative errors e_k, the largest of them, and Lawson's new weights.
    std::vector<Number> error(POINTS);
    mpfr_set_ui(largest.get(), 0, MPFR_RNDN);
    mpfr_set_ui(total.get(), 0, MPFR_RNDN);
    for (int k = 0; k < POINTS; ++k) {
      previous[k] = evaluate(d, s[k]);
      Number value = evaluate(n, s[k]);
      mpfr_div(value.get(), value.get(), previous[k].get(), MPFR_RNDN);
      mpfr_div(value.get(), value.get(), f[k].get(), MPFR_RNDN);
      mpfr_sub_ui(value.get(), value.get(), 1, MPFR_RNDN);
      mpfr_abs(error[k].get(), value.get(), MPFR_RNDN);
      mpfr_max(largest.get(), largest.get(), error[k].get(), MPFR_RNDN);
      mpfr_mul(product.get(), weight[k].get(), error[k].get(), MPFR_RNDN);
      mpfr_add(total.get(), total.get(), product.get(), MPFR_RNDN);
    }
    for (int k = 0; k < POINTS; ++k) {
      mpfr_mul(weight[k].get(), weight[k].get(), error[k].get(), MPFR_RNDN);
      mpfr_mul_ui(weight[k].get(), weight[k].get(), POINTS, MPFR_RNDN);
      mpfr_div(weight[k].get(), weight[k].get(), total.get(), MPFR_RNDN);
    }
  }

  std::printf(
      "// Generated by tools/make_atan_rational.cpp; see there for how the coefficients are "
      "fitted.\n"
      "// Largest relative error of the fit on its points: %.3f * 2^-53.\n"
      "#pragma once\n\n"
      "namespace cubic::detail {\n\n"
      "// ATAN_RATIONAL[j][i]: coefficient j of set i. Rows n0..n5 are P = n0 + n1 s + ... + n5 "
      "s^5,\n"
      "// rows d0..d5 are Q = d0 + d1 s + ... + d5 s^5 + s^6.\n"
      "// clang-format off\n"
      "inline constexpr double ATAN_RATIONAL[%d][3] = {\n",
      mpfr_get_d(largest.get(), MPFR_RNDN) * 0x1p53, N_DEGREE + 1 + D_DEGREE);
  // Set 0 scaled by 1/d6; set 1 is -N and D reversed: its j-th coefficient is -n(5-j), d(6-j).
  Number scaled, reversed;
  for (int j = 0; j <= N_DEGREE; ++j) {
    mpfr_div(scaled.get(), n[j].get(), d[D_DEGREE].get(), MPFR_RNDN);
    mpfr_neg(reversed.get(), n[N_DEGREE - j].get(), MPFR_RNDN);
    print_row("n", j, scaled, reversed);
  }
  for (int j = 0; j < D_DEGREE; ++j) {
    mpfr_div(scaled.get(), d[j].get(), d[D_DEGREE].get(), MPFR_RNDN);
    print_row("d", j, scaled, d[D_DEGREE - j]);
  }
  std::printf("};\n// clang-format on\n\n}  // namespace cubic::detail\n");
}
