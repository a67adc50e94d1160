// The frame of the picture: cells of curve dots, axes and marks, and their glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plot/plot.hpp"

namespace cubic::plot::detail {

class Canvas {
 public:
  Canvas(int columns, int rows, Glyphs glyphs);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The curve's resolution: dots across and down a cell.
  int dots_across() const { return glyphs_ == Glyphs::Braille ? 2 : 1; }
  int dots_down() const { return glyphs_ == Glyphs::Braille ? 4 : 2; }

  // A dot of the curve, counted over the whole frame from its top left.
  void dot(int across, int down);
  void x_axis(int row);
  void y_axis(int column);
  void mark(int column, int row);

  // The glyphs of one row: a mark over the curve, the curve over the axes. With colour each run
  // of curve or mark cells is set off by SGR escapes and the row ends in the default colour.
  void append_row(std::string& out, int row, bool colour) const;

 private:
  struct Cell {
    std::uint8_t dots = 0;  // braille's dot bits, or bit 0 top and bit 1 bottom for ASCII
    bool x_axis = false;
    bool y_axis = false;
    bool mark = false;
  };
  Cell& at(int column, int row) {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  const Cell& at(int column, int row) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }

  int columns_;
  int rows_;
  Glyphs glyphs_;
  std::vector<Cell> cells_;
};

}  // namespace cubic::plot::detail
