// The line editor's drawing of the prompt and the line again, after `fg` and after a change of
// the window's size.

#include <histedit.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "console/line_editor.hpp"
#include "console/terminal_modes.hpp"

namespace cubic::detail {

// As libedit's display lays characters out (its "visual" forms).
std::size_t LineEditor::cells_of(wchar_t character, std::size_t column) {
  if (character == L'\t') {
    return 8 - column % 8;
  }
  if (character < 0x100 && std::iswcntrl(static_cast<wint_t>(character))) {
    return 2;
  }
  if (std::iswprint(static_cast<wint_t>(character))) {
    return static_cast<std::size_t>(std::max(0, wcwidth(character)));
  }
  return character > 0xfffff ? 8 : 7;
}

// After `fg` the shell's lines stand below the line being typed: the prompt and the line start
// afresh on a line of their own. After a change of width the terminal has wrapped the rows of the
// line anew, as terminals today do, keeping the cursor at its place in the text: the prompt then
// starts as many rows up as the cursor stands below it at the new width, and from there the old
// rows are erased before the line is drawn again at the new width.
void LineEditor::draw_again(bool continued) {
  if (continued) {
    follow_window();
    std::fputs(fresh_line(output_fd_).c_str(), output_);
  } else {
    int old_width = 0;
    el_get(editor_, EL_GETTC, "co", &old_width);
    if (!follow_window()) {
      return;
    }
    int width = 0;
    const bool width_known = el_get(editor_, EL_GETTC, "co", &width) == 0 && width > 0;
    const std::string up = capability("up");
    const std::string clear_below = capability("cd");
    if (!width_known || old_width <= 0 || up.empty() || clear_below.empty()) {
      std::fputs(fresh_line(output_fd_).c_str(), output_);  // no way up: below the old rows
    } else {
      std::fputc('\r', output_);
      for (std::size_t rows =
               cursor_row(static_cast<std::size_t>(old_width), static_cast<std::size_t>(width));
           rows > 0; --rows) {
        std::fputs(up.c_str(), output_);
      }
      std::fputs(clear_below.c_str(), output_);
    }
  }
  el_set(editor_, EL_REFRESH);
}

// Tells the editor the window's size, within the bounds of its display; false if that is what it
// knew already.
bool LineEditor::follow_window() {
  winsize window{};
  if (ioctl(input_fd_, TIOCGWINSZ, &window) != 0) {
    window = {};
  }
  int columns = 0;
  int rows = 0;
  el_get(editor_, EL_GETTC, "co", &columns);
  el_get(editor_, EL_GETTC, "li", &rows);
  const int new_columns = window.ws_col == 0 ? columns : std::min<int>(window.ws_col, MAX_COLUMNS);
  const int new_rows = window.ws_row == 0 ? rows : std::min<int>(window.ws_row, MAX_ROWS);
  if (new_columns == columns && new_rows == rows) {
    return false;
  }
  el_set(editor_, EL_SETTC, "co", std::to_string(new_columns).c_str(), nullptr);
  el_set(editor_, EL_SETTC, "li", std::to_string(new_rows).c_str(), nullptr);
  return true;
}

// The row, counted from the prompt's, that the cursor stands in once the terminal has wrapped
// anew at `new_width` the cells that the editor wrote at `old_width`. libedit writes the prompt
// and the line cell by cell, and a wide character that would not fit at the end of a row behind
// spaces to that end; the terminal keeps those spaces as part of the line and wraps a wide
// character that does not fit to the next row.
std::size_t LineEditor::cursor_row(std::size_t old_width, std::size_t new_width) const {
  std::vector<unsigned char> cells;  // the width of each cell written: 1, or 2 for a wide one
  std::size_t column = 0;
  const auto write = [&](std::size_t width) {
    if (width == 2 && column + 2 > old_width) {
      for (; column < old_width; ++column) {
        cells.push_back(1);
      }
      column = 0;
    }
    cells.push_back(static_cast<unsigned char>(width));
    column = (column + width) % old_width;
  };
  for (std::size_t i = 0; i < prompt_.size(); ++i) {
    write(1);
  }
  const LineInfoW* line = el_wline(editor_);
  for (const wchar_t* c = line->buffer; c < line->cursor; ++c) {
    if (*c == L'\t') {
      do {  // spaces to the next multiple of 8 of the row, as libedit writes them
        write(1);
      } while (column % 8 != 0);
      continue;
    }
    const std::size_t width = cells_of(*c, column);
    if (width == 2 && std::iswprint(static_cast<wint_t>(*c))) {
      write(2);
    } else {
      for (std::size_t cell = 0; cell < width; ++cell) {
        write(1);  // a visual form: characters of one cell each
      }
    }
  }
  std::size_t row = 0;
  column = 0;
  for (const unsigned char width : cells) {
    if (column + width > new_width) {
      ++row;
      column = 0;
    }
    column += width;
  }
  return column >= new_width ? row + 1 : row;
}

}  // namespace cubic::detail
