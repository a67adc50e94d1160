// The curve's dots: its values at the edges of the dot columns, and the dot rows that the curve
// passes over between them.
#include "plot/curve.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

namespace cubic::plot::detail {
namespace {

// Two doubles a register: every vector unit that the program is built for (SSE2 on x86) divides,
// multiplies and adds both in about the time of one, each lane rounded exactly as the scalar
// operation is. The edges of a picture's dot columns, each a division, a cubic and a second
// division, are most of the arithmetic of drawing it, and are worked out two at a time.
using Pair = double __attribute__((vector_size(16)));
using RowPair = int __attribute__((vector_size(8)));

// The edges worked out at a time: a few kilobytes on the stack, which may be small.
constexpr int BLOCK = 64;

// Held as plain arrays, each pair stored whole: a lane of a vector picked by a varying index
// would be stored and loaded again every time.
struct Edges {
  double x[BLOCK];
  double value[BLOCK];
  int row[BLOCK];  // below `down`, the least of it and down - 1 still to be taken
};

}  // namespace

void draw_curve(Canvas& canvas, const Cubic& p, const ShapePoints& shape, const Scale& x,
                const Scale& y) {
  // Everything the loops read is a local copy: the canvas's stores of bytes could otherwise
  // change any object in memory for all the compiler knows, so each would be loaded again after
  // every dot.
  const Cubic curve = p;
  const int across = canvas.columns() * canvas.dots_across();
  const int down = canvas.rows() * canvas.dots_down();
  const double x_low = x.low;
  const double width = x.high - x.low;
  const double y_low = y.low;
  const double y_high = y.high;
  const auto edge = [=](int k) { return x_low + width * k / across; };
  // The dot row of a value, those beyond the range at its ends. It never rises as the value
  // falls, so the rows of a column's highest and lowest values are the least and greatest of
  // their rows, and each edge's row serves the columns on both sides of it.
  // Within the range the quotient lies in [0, down], so that part_of's tests come down to one
  // least, without a branch for the loop to mispredict; a NaN, whose row no run takes, counts as
  // the range's low end.
  const double height = y_high - y_low;
  const auto dot_row = [=](double value) {
    const double within = std::max(y_low, std::min(value, y_high));
    return std::min(static_cast<int>((y_high - within) / height * down), down - 1);
  };
  // The same for two edges k and k + 1 at once, lane by lane the same operations: the least and
  // greatest as std::min and std::max choose them (a NaN value is kept by the first and replaced
  // by the range's low end in the second).
  const Pair lows = {y_low, y_low};
  const Pair highs = {y_high, y_high};
  const auto edge_pair = [=](int k, double* at, double* value, int* row) {
    const Pair ks = {static_cast<double>(k), static_cast<double>(k + 1)};
    const Pair xs = x_low + width * ks / static_cast<double>(across);
    const Pair values = ((curve.a * xs + curve.b) * xs + curve.c) * xs + curve.d;
    const Pair below = highs < values ? highs : values;
    const Pair within = lows < below ? below : lows;
    const RowPair rows =
        __builtin_convertvector((highs - within) / height * static_cast<double>(down), RowPair);
    std::memcpy(at, &xs, sizeof xs);
    std::memcpy(value, &values, sizeof values);
    std::memcpy(row, &rows, sizeof rows);
  };
  // The turning points by x, each looked for only in the columns up to the one that holds it.
  struct Turning {
    double x, value;
    int row;
  };
  std::array<Turning, 2> turning{};
  std::size_t turnings = 0;
  for (const double point : shape.stationary()) {
    const double value = curve(point);
    if (!std::isnan(value)) {  // a point or value lost to overflow widens no column
      turning[turnings++] = {point, value, dot_row(value)};
    }
  }
  if (turnings == 2 && turning[1].x < turning[0].x) {
    std::swap(turning[0], turning[1]);
  }
  Edges edges;
  std::array<Canvas::Run, BLOCK> runs;
  std::size_t next = 0;
  double left_edge = edge(0);
  double left = curve(left_edge);
  int left_row = dot_row(left);
  for (int start = 0; start < across; start += BLOCK) {
    // The right edges of columns start to start + count - 1, and of one more when count is odd.
    const int count = std::min(BLOCK, across - start);
    for (int pair = 0; 2 * pair < count; ++pair) {
      edge_pair(start + 1 + 2 * pair, edges.x + 2 * pair, edges.value + 2 * pair,
                edges.row + 2 * pair);
    }
    for (int k = 0; k < count; ++k) {
      const double right_edge = edges.x[k];
      const double right = edges.value[k];
      const int right_row = std::min(edges.row[k], down - 1);
      double low = std::min(left, right);
      double high = std::max(left, right);
      int top = std::min(left_row, right_row);
      int bottom = std::max(left_row, right_row);
      // A point short of the right edge lies in this column or in none further right.
      for (; next < turnings && turning[next].x < right_edge; ++next) {
        if (turning[next].x > left_edge) {
          low = std::min(low, turning[next].value);
          high = std::max(high, turning[next].value);
          top = std::min(top, turning[next].row);
          bottom = std::max(bottom, turning[next].row);
        }
      }
      const bool defined = !std::isnan(left) && !std::isnan(right);
      left = right;
      left_edge = right_edge;
      left_row = right_row;
      runs[static_cast<std::size_t>(k)] =
          defined && high >= y_low && low <= y_high ? Canvas::Run{top, bottom} : Canvas::Run{0, -1};
    }
    canvas.curve(start, std::span(runs).first(static_cast<std::size_t>(count)));
  }
}

}  // namespace cubic::plot::detail
