// Newton's steps with the precision doubled at each: the error roughly squares at each step near
// a simple root, so each precision gets the digits the next one builds on.
#include "exact/refine.hpp"

#include <algorithm>

namespace cubic::exact {

mpf_class refine_root(const std::vector<Whole>& c, const mpf_class& start, unsigned long bits) {
  mpf_class x(start, bits);
  if (c.size() < 2) {
    return x;
  }
  std::vector<mpf_class> coefficients;
  coefficients.reserve(c.size());
  for (const Whole& whole : c) {
    coefficients.emplace_back(whole, bits);
  }
  mpf_class value(0, bits);
  mpf_class slope(0, bits);
  unsigned long precision = 32;
  // Two steps more at the full precision take up what the doubling left.
  for (int at_full = 0; at_full < 2;) {
    precision = std::min(2 * precision, bits);
    at_full += precision == bits ? 1 : 0;
    x.set_prec(precision);
    value.set_prec(precision);
    slope.set_prec(precision);
    value = coefficients.back();
    slope = 0;
    for (std::size_t i = coefficients.size() - 1; i-- > 0;) {
      slope = slope * x + value;
      value = value * x + coefficients[i];
    }
    if (sgn(slope) == 0) {
      break;
    }
    x -= value / slope;
  }
  x.set_prec(bits);
  return x;
}

}  // namespace cubic::exact
