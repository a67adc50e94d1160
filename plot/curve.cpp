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

// The edges worked out at a time: a few kilobytes on the stack, which may be small.
constexpr int BLOCK = 64;

// Held as plain arrays, each group of lanes stored whole: a lane of a vector picked by a varying
// index would be stored and loaded again every time.
struct Edges {
  double x[BLOCK];
  double value[BLOCK];
  int row[BLOCK];  // below `down`, the least of it and down - 1 still to be taken
};

// What an edge's place, value and dot row are worked out from.
struct Frame {
  Cubic curve;
  double x_low, width, y_low, y_high, height;
  int across, down;
};

// The edges first to first + count - 1 (count a multiple of LANES), LANES at a time: every vector
// unit that the program is built for divides, multiplies and adds the lanes in about the time of
// one, each lane rounded exactly as the scalar operation is. The edges of a picture's dot columns,
// each a division, a cubic and a second division, are most of the arithmetic of drawing it.
// Lane by lane these are the operations of the scalar edge and dot_row, the least and greatest
// chosen as std::min and std::max choose them (a NaN value is kept by the first and replaced by
// the range's low end in the second).
template <int LANES>
struct Lanes;
template <>
struct Lanes<2> {
  using Doubles = double __attribute__((vector_size(16)));
  using Rows = int __attribute__((vector_size(8)));
};
template <>
struct Lanes<4> {
  using Doubles = double __attribute__((vector_size(32)));
  using Rows = int __attribute__((vector_size(16)));
};

template <int LANES>
[[gnu::always_inline]] inline void work_out_edges(const Frame& f, int first, int count,
                                                  Edges& edges) {
  using Doubles = typename Lanes<LANES>::Doubles;
  using Rows = typename Lanes<LANES>::Rows;
  Doubles lows;
  Doubles highs;
  Doubles steps;
  for (int lane = 0; lane < LANES; ++lane) {
    lows[lane] = f.y_low;
    highs[lane] = f.y_high;
    steps[lane] = lane;
  }
  for (int at = 0; at < count; at += LANES) {
    const Doubles ks = static_cast<double>(first + at) + steps;
    const Doubles xs = f.x_low + f.width * ks / static_cast<double>(f.across);
    const Doubles values = ((f.curve.a * xs + f.curve.b) * xs + f.curve.c) * xs + f.curve.d;
    const Doubles below = highs < values ? highs : values;
    const Doubles within = lows < below ? below : lows;
    const Rows rows =
        __builtin_convertvector((highs - within) / f.height * static_cast<double>(f.down), Rows);
    std::memcpy(edges.x + at, &xs, sizeof xs);
    std::memcpy(edges.value + at, &values, sizeof values);
    std::memcpy(edges.row + at, &rows, sizeof rows);
  }
}

#if defined(__x86_64__) || defined(__i386__)

// Four lanes where the processor has AVX, which the x86 baselines lack: twice the edges for each
// division, the slowest step. Its operations are those of SSE2, on wider registers, so that the
// bits are the same; no fused multiply-add, which AVX does not bring.
[[gnu::target("avx")]] void work_out_edges_by_avx(const Frame& f, int first, int count,
                                                  Edges& edges) {
  work_out_edges<4>(f, first, count, edges);
}

void work_out_edges(const Frame& f, int first, int count, Edges& edges) {
  if (__builtin_cpu_supports("avx")) {
    work_out_edges_by_avx(f, first, (count + 3) / 4 * 4, edges);
  } else {
    work_out_edges<2>(f, first, (count + 1) / 2 * 2, edges);
  }
}

#else

void work_out_edges(const Frame& f, int first, int count, Edges& edges) {
  work_out_edges<2>(f, first, (count + 1) / 2 * 2, edges);
}

#endif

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
  const Frame frame{curve, x_low, width, y_low, y_high, height, across, down};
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
    // The right edges of columns start to start + count - 1, and of up to three more that no
    // column takes, to fill the last group of lanes.
    const int count = std::min(BLOCK, across - start);
    work_out_edges(frame, start + 1, count, edges);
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
