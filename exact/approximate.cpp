// Approximations in long double (64-bit significand, exponents far beyond any root's), from the
// textbook formulas and a few Newton steps. The searches only start at them.
#include "exact/approximate.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "exact/rounding.hpp"

namespace cubic::exact {

namespace {

// value 10^exponent, in steps of the table's largest power.
long double times_power_of_ten(long double value, long exponent) {
  for (; exponent > detail::POWERS; exponent -= detail::POWERS) {
    value *= detail::power_of_ten(detail::POWERS);
  }
  for (; exponent < -detail::POWERS; exponent += detail::POWERS) {
    value *= detail::power_of_ten(-detail::POWERS);
  }
  return value * detail::power_of_ten(exponent);
}

long double polynomial(const std::array<long double, 4>& p, long double x) {
  return ((p[0] * x + p[1]) * x + p[2]) * x + p[3];
}

// Newton steps on the cubic p (p[0] the leading coefficient) from x, kept while they reduce |p|.
// A step below 2^-40 of x is taken without a look at the cubic beyond it: beside a simple root
// the next would be some 2^-80 of it, below a long double's last place, and beside a cluster a
// start good to 2^-40 is far more than the search needs. The formulas' starts, nearly always good
// to a double's precision, so take one step in place of two or three. `settled` says whether the
// steps ended so, or at a root.
long double polish(const std::array<long double, 4>& p, long double x, bool& settled) {
  settled = false;
  long double value = polynomial(p, x);
  if (value == 0) {
    settled = true;
    return x;
  }
  for (int step = 0; step < 4 && value != 0; ++step) {
    const long double slope = (3 * p[0] * x + 2 * p[1]) * x + p[2];
    const long double change = value / slope;
    const long double next = x - change;
    if (std::fabs(change) <= std::fabs(x) * 0x1p-40L && std::isfinite(next)) {
      settled = true;
      return next;
    }
    const long double next_value = polynomial(p, next);
    if (!std::isfinite(next_value) || std::fabs(next_value) >= std::fabs(value)) {
      break;
    }
    x = next;
    value = next_value;
  }
  return x;
}

long double polish(const std::array<long double, 4>& p, long double x) {
  bool settled = false;
  return polish(p, x, settled);
}

// Whether u and v differ by more than 2^-30 of the larger: two of the three starts settled so far
// apart are beside two different roots.
bool apart(long double u, long double v) {
  return std::fabs(u - v) > std::max(std::fabs(u), std::fabs(v)) * 0x1p-30L;
}

// y^3 + p y + q = 0 with x = y - shift: the equation divided by a and shifted.
struct Shifted {
  std::array<long double, 4> monic;
  long double shift;
  long double p;
  long double q;
};

// The cube root of x >= 0, in double where x lies well within its range: several times faster
// than long double's, and Newton's steps in polish recover the bits it leaves out.
long double cube_root(long double x) {
  if (x >= 0x1p-1000L && x <= 0x1p1000L) {
    return std::cbrt(static_cast<double>(x));
  }
  return std::cbrt(x);
}

Shifted shifted(const std::array<long double, 4>& c) {
  const long double b = c[1] / c[0];
  const long double k = c[2] / c[0];
  const long double d = c[3] / c[0];
  const long double shift = b / 3;
  return {{1, b, k, d}, shift, k - b * shift, (2 * shift * shift - k) * shift + d};
}

}  // namespace

long double rough_value(const SignificantDigits& digits, long extra) {
  // The first 19 digits, and the power of ten of the last of them.
  const long dropped = digits.count > 19 ? static_cast<long>(digits.count) - 19 : 0;
  const long double value =
      times_power_of_ten(static_cast<long double>(digits.leading), digits.scale + dropped + extra);
  return digits.negative ? -value : value;
}

long leading_power(const SignificantDigits& digits) {
  return digits.scale + static_cast<long>(digits.count) - 1;
}

std::array<double, 3> guess_three_roots(const std::array<long double, 4>& c) {
  const Shifted s = shifted(c);
  // p < 0 here; y = 2 sqrt(-p/3) cos(theta - 2 pi k / 3) with cos(3 theta) = (3q / 2p) sqrt(-3/p).
  const long double p = std::min(s.p, 0.0L);
  const long double m = 2 * std::sqrt(-p / 3);
  long double cosine = m != 0 ? (3 * s.q) / (p * m) : 0;
  cosine = std::clamp(cosine, -1.0L, 1.0L);
  // The angle in double, whose functions are several times faster than long double's; Newton's
  // steps below recover what that loses.
  const double theta = std::acos(static_cast<double>(cosine)) / 3;
  constexpr double THIRD_TURN = 2 * std::numbers::pi / 3;
  std::array<long double, 3> x{};
  bool all_settled = true;
  for (std::size_t k = 0; k < 3; ++k) {
    const long double y = m * std::cos(theta - THIRD_TURN * static_cast<double>(k));
    bool settled = false;
    x[k] = polish(s.monic, y - s.shift, settled);
    all_settled = all_settled && settled;
  }
  // A root far smaller than the largest keeps none of its digits in y - shift (nor, near the
  // ends of the arc cosine, in theta), and Newton's steps from there may land on its neighbour:
  // the two others also follow from the largest, r, as the roots of t^2 - S t + P with P = -d / r
  // and S = (k - P) / r (Vieta's formulas for the monic x^3 + b x^2 + k x + d), and each of the
  // two is kept from whichever way leaves the cubic smaller there. Not where all three steps
  // settled apart from each other: each is then beside a root of its own, as a cubic has three.
  const bool three_roots_found =
      all_settled && apart(x[0], x[1]) && apart(x[0], x[2]) && apart(x[1], x[2]);
  std::sort(x.begin(), x.end(),
            [](long double u, long double v) { return std::fabs(u) > std::fabs(v); });
  if (x[0] != 0 && !three_roots_found) {
    const long double product = -s.monic[3] / x[0];
    const long double sum = (s.monic[2] - product) / x[0];
    const long double disc = sum * sum - 4 * product;
    const long double t = (sum + std::copysign(std::sqrt(std::max(disc, 0.0L)), sum)) / 2;
    if (t != 0 && std::isfinite(t)) {
      std::array<long double, 2> vieta = {polish(s.monic, t), polish(s.monic, product / t)};
      std::sort(vieta.begin(), vieta.end());
      std::sort(x.begin() + 1, x.end());
      for (std::size_t k = 0; k < 2; ++k) {
        if (std::fabs(polynomial(s.monic, vieta[k])) < std::fabs(polynomial(s.monic, x[k + 1]))) {
          x[k + 1] = vieta[k];
        }
      }
    }
  }
  std::array<double, 3> roots = {static_cast<double>(x[0]), static_cast<double>(x[1]),
                                 static_cast<double>(x[2])};
  std::sort(roots.begin(), roots.end());
  return roots;
}

std::array<double, 3> guess_complex_pair(const std::array<long double, 4>& c) {
  const Shifted s = shifted(c);
  // Cardano, the cube root taken where no cancellation occurs: y = u - p / 3u.
  const long double half_q = s.q / 2;
  const long double disc = std::max(half_q * half_q + s.p * s.p * s.p / 27, 0.0L);
  const long double u = -std::copysign(cube_root(std::fabs(half_q) + std::sqrt(disc)), half_q);
  const long double y = u != 0 ? u - s.p / (3 * u) : 0;
  const long double root = polish(s.monic, y - s.shift);
  const long double b = s.monic[1];
  const long double k = s.monic[2];
  const long double d = s.monic[3];
  // The pair's real part t: the real root of 8t^3 + 8b t^2 + 2(b^2 + k) t + bk - d.
  const std::array<long double, 4> for_real_part = {8, 8 * b, 2 * (b * b + k), b * k - d};
  const long double real_part = polish(for_real_part, -(b + root) / 2);
  // s^2 = p + 3 rho^2 / 4 with rho = root + shift, then a Newton step or two on
  // 4 (w - p)(4w - p)^2 - 27 q^2.
  const long double rho = root + s.shift;
  long double w = s.p + 3 * rho * rho / 4;
  for (int step = 0; step < 3 && w > 0; ++step) {
    const long double f = 4 * (w - s.p) * (4 * w - s.p) * (4 * w - s.p) - 27 * s.q * s.q;
    const long double slope = 4 * (4 * w - s.p) * (12 * w - 9 * s.p);
    const long double change = f / slope;
    const long double next = w - change;
    if (!(next > 0) || !std::isfinite(next)) {
      break;
    }
    w = next;
    if (std::fabs(change) <= w * 0x1p-40L) {
      break;  // as in polish: the next step would be below w's last place
    }
  }
  return {static_cast<double>(root), static_cast<double>(real_part),
          static_cast<double>(w > 0 ? std::sqrt(w) : 0)};
}

}  // namespace cubic::exact
