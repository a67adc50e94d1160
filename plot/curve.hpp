// The curve itself: the cubic, the points that decide its shape, and its dots on the canvas.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "plot/canvas.hpp"
#include "plot/scale.hpp"

namespace cubic::plot::detail {

struct Cubic {
  double a, b, c, d;
  double operator()(double x) const { return ((a * x + b) * x + c) * x + d; }
};

// Where the curve's shape is decided: the inflection and the roots of the derivative
// 3a x^2 + 2b x + c (two turning points, or the inflection again when it is stationary).
struct ShapePoints {
  double inflection;
  std::array<double, 2> turning{};  // the first `count` of them
  std::size_t count = 0;
  std::span<const double> stationary() const { return std::span(turning).first(count); }
};

// The dots of the curve over the x range: in each dot column, every dot row that the curve passes
// over that column's x interval, its values there lying between those at the column's edges and
// at any turning point inside it. Values beyond the y range are left out.
void draw_curve(Canvas& canvas, const Cubic& p, const ShapePoints& shape, const Scale& x,
                const Scale& y);

}  // namespace cubic::plot::detail
