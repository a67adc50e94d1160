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
// index would be stored and loaded again every time. Entry 0 is the block's left edge, entry
// k + 1 the right edge of its column k.
struct Edges {
  double x[BLOCK + 1];
  double value[BLOCK + 1];
  int row[BLOCK + 1];  // the least of the value's dot row and down - 1
  int top[BLOCK];      // each column's run of dot rows, none where the top lies below the bottom
  int bottom[BLOCK];
};

// What an edge's place, value and dot row are worked out from.
struct Frame {
  Cubic curve;
  double x_low, width, y_low, y_high, height;
  int across, down;
};

// The edges first to first + count - 1 (count a multiple of LANES), LANES at a time, and then the
// runs of the columns between them: every vector unit that the program is built for divides,
// multiplies and adds the lanes in about the time of one, each lane rounded exactly as the scalar
// operation is. The edges of a picture's dot columns, each a division, a cubic and a second
// division, are most of the arithmetic of drawing it, and their runs most of the rest.
// Lane by lane these are the operations of the scalar edge and dot_row, the least and greatest
// chosen as std::min and std::max choose them (a NaN value is kept by the first and replaced by
// the range's low end in the second); a column's run is that of draw_curve without turning points.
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
  Rows last_rows;
  for (int lane = 0; lane < LANES; ++lane) {
    lows[lane] = f.y_low;
    highs[lane] = f.y_high;
    steps[lane] = lane;
    last_rows[lane] = f.down - 1;
  }
  for (int at = 0; at < count; at += LANES) {
    const Doubles ks = static_cast<double>(first + at) + steps;
    const Doubles xs = f.x_low + f.width * ks / static_cast<double>(f.across);
    const Doubles values = ((f.curve.a * xs + f.curve.b) * xs + f.curve.c) * xs + f.curve.d;
    const Doubles below = highs < values ? highs : values;
    const Doubles within = lows < below ? below : lows;
    const Rows quotients =
        __builtin_convertvector((highs - within) / f.height * static_cast<double>(f.down), Rows);
    const Rows rows = quotients < last_rows ? quotients : last_rows;
    std::memcpy(edges.x + 1 + at, &xs, sizeof xs);
    std::memcpy(edges.value + 1 + at, &values, sizeof values);
    std::memcpy(edges.row + 1 + at, &rows, sizeof rows);
  }
  // A column's dots run between the rows of its edges, when both values are numbers and the
  // curve between them meets the y range.
  for (int at = 0; at < count; at += LANES) {
    Doubles lefts;
    Doubles rights;
    Rows left_rows;
    Rows right_rows;
    std::memcpy(&lefts, edges.value + at, sizeof lefts);
    std::memcpy(&rights, edges.value + at + 1, sizeof rights);
    std::memcpy(&left_rows, edges.row + at, sizeof left_rows);
    std::memcpy(&right_rows, edges.row + at + 1, sizeof right_rows);
    const auto shown = (lefts == lefts) & (rights == rights) &
                       ((lefts >= lows) | (rights >= lows)) &
                       ((lefts <= highs) | (rights <= highs));
    const Rows drawn = __builtin_convertvector(shown, Rows);
    const Rows tops = right_rows < left_rows ? right_rows : left_rows;
    const Rows bottoms = left_rows < right_rows ? right_rows : left_rows;
    const Rows run_tops = tops & drawn;
    const Rows run_bottoms = (bottoms & drawn) | ~drawn;
    std::memcpy(edges.top + at, &run_tops, sizeof run_tops);
    std::memcpy(edges.bottom + at, &run_bottoms, sizeof run_bottoms);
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
  // A column that holds a turning point, its run worked out again with the point's value: the
  // curve's extremes over the column are then among the values it takes.
  Edges edges;
  const auto with_turning = [&](int k) {
    const auto at = static_cast<std::size_t>(k);
    double low = std::min(edges.value[at], edges.value[at + 1]);
    double high = std::max(edges.value[at], edges.value[at + 1]);
    int top = std::min(edges.row[at], edges.row[at + 1]);
    int bottom = std::max(edges.row[at], edges.row[at + 1]);
    for (std::size_t j = 0; j < turnings; ++j) {
      if (turning[j].x > edges.x[at] && turning[j].x < edges.x[at + 1]) {
        low = std::min(low, turning[j].value);
        high = std::max(high, turning[j].value);
        top = std::min(top, turning[j].row);
        bottom = std::max(bottom, turning[j].row);
      }
    }
    const bool defined = !std::isnan(edges.value[at]) && !std::isnan(edges.value[at + 1]);
    const bool shown = defined && high >= y_low && low <= y_high;
    edges.top[at] = shown ? top : 0;
    edges.bottom[at] = shown ? bottom : -1;
  };
  std::size_t next = 0;
  edges.x[0] = edge(0);
  edges.value[0] = curve(edges.x[0]);
  edges.row[0] = dot_row(edges.value[0]);
  for (int start = 0; start < across; start += BLOCK) {
    // The right edges of columns start to start + count - 1, and of up to three more that no
    // column takes, to fill the last group of lanes.
    const int count = std::min(BLOCK, across - start);
    work_out_edges(frame, start + 1, count, edges);
    // A point short of a column's right edge lies in that column or in none further right.
    const double* const rights = edges.x + 1;
    for (; next < turnings && turning[next].x < rights[count - 1]; ++next) {
      const auto k =
          static_cast<int>(std::upper_bound(rights, rights + count, turning[next].x) - rights);
      if (turning[next].x > edges.x[k]) {
        with_turning(k);
      }
    }
    canvas.curve(start, std::span(edges.top).first(static_cast<std::size_t>(count)),
                 std::span(edges.bottom).first(static_cast<std::size_t>(count)));
    edges.x[0] = rights[count - 1];
    edges.value[0] = edges.value[count];
    edges.row[0] = edges.row[count];
  }
}

}  // namespace cubic::plot::detail
