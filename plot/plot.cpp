// The picture: the ranges around the roots and turning points, the curve, the axes and the marks.
#include "plot/plot.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "plot/canvas.hpp"
#include "plot/curve.hpp"
#include "plot/labels.hpp"
#include "plot/scale.hpp"

namespace cubic::plot {
namespace {

using detail::Canvas;
using detail::Cubic;
using detail::draw_curve;
using detail::LabelLine;
using detail::place_root_label;
using detail::printable_label;
using detail::Scale;
using detail::ShapePoints;

ShapePoints shape_points(const Cubic& p) {
  ShapePoints points{-p.b / (3 * p.a)};
  const double discriminant = p.b * p.b - 3 * p.a * p.c;  // a quarter of the derivative's
  if (discriminant > 0 && std::isfinite(discriminant)) {
    // The root of larger magnitude first, the other from the product c / 3a, so that neither is
    // the difference of two near numbers.
    const double q = -(p.b + std::copysign(std::sqrt(discriminant), p.b));
    points.turning = {q / (3 * p.a), p.c / q};
    points.count = 2;
  } else if (discriminant == 0) {
    points.turning[0] = points.inflection;
    points.count = 1;
  }
  return points;
}

// The lowest and highest of the finite values given to it.
struct Hull {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void add(double value) {
    if (std::isfinite(value)) {
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  bool empty() const { return low > high; }
  // Too narrow for a double's resolution at its place to tell its ends apart in a picture.
  bool narrow() const { return !(high - low > std::max(std::abs(low), std::abs(high)) * 1e-9); }
};

const Scale FALLBACK_SCALE{-1, 1, detail::ScaleText("-1"), detail::ScaleText("1")};

// The rounded range over [low, high], or the fallback where there is none: made in the scale
// that the caller returns, with no copy on the way.
Scale rounded_or_fallback(double low, double high) {
  Scale scale;
  if (!detail::rounded_scale(low, high, scale)) {
    scale = FALLBACK_SCALE;
  }
  return scale;
}

// The curve's values over [low, high]: at its ends and at the turning points between them.
Hull values_over(const Cubic& p, const ShapePoints& shape, double low, double high) {
  Hull values;
  values.add(p(low));
  values.add(p(high));
  for (const double point : shape.stationary()) {
    if (point > low && point < high) {
      values.add(p(point));
    }
  }
  return values;
}

// A bound on the rounding error of p(x) by Horner's rule in double: 6 roundings of at most half
// an ulp, of terms no larger than these.
double rounding_bound(const Cubic& p, double x) {
  const double size = std::abs(x);
  const double terms =
      ((std::abs(p.a) * size + std::abs(p.b)) * size + std::abs(p.c)) * size + std::abs(p.d);
  return 4 * std::numeric_limits<double>::epsilon() * terms;
}

double rounding_bound(const Cubic& p, double low, double high) {
  return std::max(rounding_bound(p, low), rounding_bound(p, high));
}

// How far the values that a picture shows must exceed the rounding error of the curve's
// evaluation, so that the picture is the curve's and not the rounding's: the error is then below
// a dot of the tallest picture (1000 rows of 4 dots).
constexpr double RESOLVED = 1e4;

// Every root, both turning points and the inflection, with a tenth of their spread on each side,
// or a range of the magnitude of the one point that they are (at least 1 on each side of it).
// Where their spread is so small that the curve over it is lost in rounding (roots of a double
// or triple root the coefficients' rounding split), the range is widened until it is not.
Scale x_scale(const Cubic& p, const ShapePoints& shape, std::span<const Mark> roots) {
  Hull hull;
  hull.add(shape.inflection);
  for (const double x : shape.stationary()) {
    hull.add(x);
  }
  for (const Mark& root : roots) {
    hull.add(root.x);
  }
  if (hull.empty()) {
    return FALLBACK_SCALE;
  }
  double low = hull.low;
  double high = hull.high;
  const double centre = low / 2 + high / 2;
  if (hull.narrow()) {
    const double half = std::max(std::abs(centre), 1.0);
    low = centre - half;
    high = centre + half;
  } else {
    const double margin = (high - low) / 10;
    low -= margin;
    high += margin;
  }
  // Each doubling lifts the curve's values over the range eightfold, and their rounding by less.
  for (int doubling = 0; doubling < 64; ++doubling) {
    const Hull values = values_over(p, shape, low, high);
    const double error = rounding_bound(p, low, high);
    if (values.empty() || !std::isfinite(error) || values.high - values.low >= RESOLVED * error) {
      break;
    }
    low = centre - (high - low);
    high = centre + (centre - low);
  }
  return rounded_or_fallback(low, high);
}

// The values at the points of the x range: 0 at the roots, the curve's at the others, with a
// tenth of their spread on each side. The curve between them lies within these, since its
// extremes are at the turning points. When they are one value (a triple root), or too near for
// the rounding of the curve's evaluation, the curve over the whole x range is shown instead.
Scale y_scale(const Cubic& p, const ShapePoints& shape, std::span<const Mark> roots,
              const Scale& x) {
  Hull hull;
  hull.add(p(shape.inflection));
  for (const double point : shape.stationary()) {
    hull.add(p(point));
  }
  if (std::any_of(roots.begin(), roots.end(),
                  [](const Mark& root) { return std::isfinite(root.x); })) {
    hull.add(0);
  }
  if (hull.narrow() || hull.high - hull.low < RESOLVED * rounding_bound(p, x.low, x.high)) {
    hull = values_over(p, shape, x.low, x.high);
    if (hull.empty() || hull.narrow()) {
      return FALLBACK_SCALE;
    }
    return rounded_or_fallback(hull.low, hull.high);
  }
  const double margin = (hull.high - hull.low) / 10;
  return rounded_or_fallback(hull.low - margin, hull.high + margin);
}

// The cell or dot that holds a value in `count` equal parts of a range, counted from its low
// end (from its high end when `down`); the range's own ends in the first and last part.
int part_of(double value, double low, double high, int count, bool down) {
  const double from_start = down ? high - value : value - low;
  // The part's index is the quotient's floor, which the conversion gives from 1 up.
  const double part = from_start / (high - low) * count;
  if (!(part >= 1)) {
    return 0;  // NaN too, for an end beyond the range when the range's width overflows
  }
  return part < count - 1 ? static_cast<int>(part) : count - 1;
}

int part_of(double value, const Scale& scale, int count, bool down) {
  return part_of(value, scale.low, scale.high, count, down);
}

bool drawn_size(Size size) {
  return size.columns >= MINIMUM_SIZE.columns && size.rows >= MINIMUM_SIZE.rows &&
         size.columns <= MAXIMUM_SIZE.columns && size.rows <= MAXIMUM_SIZE.rows;
}

bool within(double value, const Scale& scale) {
  return value >= scale.low && value <= scale.high;
}

}  // namespace

std::size_t picture_room(Size size, Style style) {
  if (!drawn_size(size)) {
    return 0;
  }
  // The frame with its gutter, then the two lines of labels.
  return Canvas::room_for(size.columns, size.rows - 2, style) +
         2 * (static_cast<std::size_t>(size.columns) + 1);
}

char* draw(const std::array<double, 4>& coefficients, std::span<const Mark> roots, Size size,
           Style style, char* at) {
  const Cubic p{coefficients[0], coefficients[1], coefficients[2], coefficients[3]};
  if (!std::all_of(coefficients.begin(), coefficients.end(),
                   [](double value) { return std::isfinite(value); }) ||
      p.a == 0 || !drawn_size(size)) {
    return at;
  }
  const ShapePoints shape = shape_points(p);
  const Scale x = x_scale(p, shape, roots);
  const Scale y = y_scale(p, shape, roots, x);

  const int rows = size.rows - 2;
  const bool has_x_axis = within(0, y);
  const int axis_row = has_x_axis ? part_of(0, y, rows, true) : -1;
  const int gutter_width = static_cast<int>(std::max(y.high_text.size(), y.low_text.size())) + 1;
  const int columns = size.columns - gutter_width;

  // A picture is drawn for every equation of a run: without colour its frame is drawn where its
  // text goes, with colour in the canvas's room, kept for the next one.
  thread_local Canvas canvas;
  canvas.reset(columns, rows, gutter_width, style.glyphs, axis_row,
               within(0, x) ? part_of(0, x, columns, false) : -1, style.colour ? nullptr : at);
  // The gutter: the y range's ends beside the top and bottom rows, 0 beside the x axis between.
  if (axis_row > 0 && axis_row < rows - 1) {
    canvas.label(axis_row, "0");
  }
  canvas.label(0, y.high_text);
  canvas.label(rows - 1, y.low_text);
  draw_curve(canvas, p, shape, x, y);

  LabelLine lines[2] = {LabelLine(size.columns), LabelLine(size.columns)};
  // The ends of the x axis under the frame's ends; the left one moves into the gutter's room
  // when the two would touch.
  const int right_start = size.columns - static_cast<int>(x.high_text.size());
  lines[1].place(right_start, x.high_text);
  lines[1].place(std::min(gutter_width, right_start - 1 - static_cast<int>(x.low_text.size())),
                 x.low_text);
  for (const Mark& root : roots) {
    if (!has_x_axis || !within(root.x, x)) {
      continue;
    }
    const int column = part_of(root.x, x, columns, false);
    canvas.mark(column, axis_row);
    place_root_label(lines, gutter_width + column, printable_label(root.label));
  }

  at = canvas.write_frame(at, style.colour);
  const auto put = [&at](std::string_view bytes) {
    std::memcpy(at, bytes.data(), bytes.size());
    at += bytes.size();
  };
  for (const LabelLine& line : lines) {
    put(line.text());
    *at++ = '\n';
  }
  return at;
}

void draw(const std::array<double, 4>& coefficients, std::span<const Mark> roots, Size size,
          Style style, std::string& out) {
  // Room for the longest lines, filled in place and cut to what they took.
  out.resize(picture_room(size, style));
  out.resize(
      static_cast<std::size_t>(draw(coefficients, roots, size, style, out.data()) - out.data()));
}

std::string draw(const std::array<double, 4>& coefficients, std::span<const Mark> roots, Size size,
                 Style style) {
  std::string picture;
  draw(coefficients, roots, size, style, picture);
  return picture;
}

}  // namespace cubic::plot
