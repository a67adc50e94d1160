// The frame of the picture: cells of curve dots, axes and marks, and their glyphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot/plot.hpp"

namespace cubic::plot::detail {

// Each cell is held as the bytes of its glyph, and each row as the line that shows it: a margin
// before the cells for the y axis's labels and the line end behind them. A picture is drawn for
// every equation of a long run and its text is most of the output, so that a frame without colour
// goes out as one copy. Every braille-set glyph is 3 bytes of UTF-8 (E2 and two more), every
// ASCII one is 1 byte.
class Canvas {
 public:
  Canvas() = default;
  // A blank frame of `columns` by `rows` cells behind a margin of `margin` spaces, with the x
  // axis along row `axis_row` and the y axis down column `axis_column` (either -1 for none): at
  // `place` (frame_bytes() of room) when given, so that a frame without colour is drawn where its
  // text goes, else in the canvas's own room, kept from any frame before.
  void reset(int columns, int rows, int margin, Glyphs glyphs, int axis_row, int axis_column,
             char* place = nullptr);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The curve's resolution: dots across and down a cell.
  int dots_across() const { return 1 << across_shift_; }
  int dots_down() const { return 1 << down_shift_; }

  // The curve's dots: in dot column first + k from dot row tops[k] to bottoms[k] (inclusive),
  // counted over the whole frame from its top, none where the top lies below the bottom; each dot
  // column once and before any mark. The curve hides the axes under it.
  void curve(int first, std::span<const int> tops, std::span<const int> bottoms);
  // A mark, over anything else in its cell.
  void mark(int column, int row);
  // A label in the margin of `row`, ending one space short of the cells; at most margin - 1 bytes.
  void label(int row, std::string_view text);

  // Writes the frame's lines at `at`, at most room_for(margin + columns, rows, style) bytes, and
  // gives their end; a frame drawn at `at` itself stays as it is. With colour each run of curve
  // or mark cells is set off by SGR escapes and each line ends in the default colour.
  char* write_frame(char* at, bool colour) const;
  // The most that write_frame gives for any frame of `rows` lines `width` cells wide, margin
  // included.
  static std::size_t room_for(int width, int rows, Style style);
  std::size_t frame_bytes() const { return line_bytes() * static_cast<std::size_t>(rows_); }

 private:
  bool braille() const { return cell_bytes_ == 3; }
  std::size_t line_bytes() const {
    return margin_ + static_cast<std::size_t>(columns_) * cell_bytes_ + 1;
  }
  unsigned char* cell(int column, int row) {
    return frame_ + static_cast<std::size_t>(row) * line_bytes() + margin_ +
           static_cast<std::size_t>(column) * cell_bytes_;
  }
  const unsigned char* cell(int column, int row) const {
    return frame_ + static_cast<std::size_t>(row) * line_bytes() + margin_ +
           static_cast<std::size_t>(column) * cell_bytes_;
  }
  char* write_row(char* at, int row) const;  // one line in colour

  int columns_ = 0;
  int rows_ = 0;
  std::size_t margin_ = 0;
  std::size_t cell_bytes_ = 1;
  int across_shift_ = 0;            // log2 of the dots across a cell
  int down_shift_ = 1;              // and down
  unsigned char* frame_ = nullptr;  // the first line: in bytes_ or where the text goes
  std::vector<unsigned char> bytes_;
};

}  // namespace cubic::plot::detail
