#include "plot/canvas.hpp"

#include <string_view>

namespace cubic::plot::detail {
namespace {

// Braille's dot numbering: the left column holds dots 1, 2, 3 and 7 from the top, the right one
// 4, 5, 6 and 8; dot n is bit n - 1 above U+2800.
constexpr std::uint8_t BRAILLE_BITS[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

enum class Ink { Plain, Curve, Mark };

// The curve in cyan and the marks in bold red; the axes and labels keep the terminal's colour.
// Each escape sets the whole state (0 first), so that none depends on the one before it.
std::string_view sgr(Ink ink) {
  switch (ink) {
    case Ink::Curve:
      return "\x1b[0;36m";
    case Ink::Mark:
      return "\x1b[0;1;31m";
    case Ink::Plain:
      break;
  }
  return "\x1b[0m";
}

void append_braille(std::string& out, std::uint8_t bits) {
  // U+2800 + bits in UTF-8: E2, A0 + the top two bits, 80 + the low six.
  out += '\xe2';
  out += static_cast<char>(0xa0 | (bits >> 6));
  out += static_cast<char>(0x80 | (bits & 0x3f));
}

}  // namespace

Canvas::Canvas(int columns, int rows, Glyphs glyphs)
    : columns_(columns),
      rows_(rows),
      glyphs_(glyphs),
      cells_(static_cast<std::size_t>(columns * rows)) {}

void Canvas::dot(int across, int down) {
  Cell& cell = at(across / dots_across(), down / dots_down());
  if (glyphs_ == Glyphs::Braille) {
    cell.dots |= BRAILLE_BITS[across % 2][down % 4];
  } else {
    cell.dots |= static_cast<std::uint8_t>(1 << (down % 2));
  }
}

void Canvas::x_axis(int row) {
  for (int column = 0; column < columns_; ++column) {
    at(column, row).x_axis = true;
  }
}

void Canvas::y_axis(int column) {
  for (int row = 0; row < rows_; ++row) {
    at(column, row).y_axis = true;
  }
}

void Canvas::mark(int column, int row) {
  at(column, row).mark = true;
}

void Canvas::append_row(std::string& out, int row, bool colour) const {
  const bool braille = glyphs_ == Glyphs::Braille;
  Ink current = Ink::Plain;
  for (int column = 0; column < columns_; ++column) {
    const Cell& cell = at(column, row);
    const Ink ink = cell.mark ? Ink::Mark : cell.dots != 0 ? Ink::Curve : Ink::Plain;
    // A blank cell shows no ink, so the colour of the cells before it may run on through it.
    const bool blank = !cell.mark && cell.dots == 0 && !cell.x_axis && !cell.y_axis;
    if (colour && ink != current && !blank) {
      out += sgr(ink);
      current = ink;
    }
    if (cell.mark) {
      out += braille ? "\u25cf" : "o";
    } else if (cell.dots != 0) {
      if (braille) {
        append_braille(out, cell.dots);
      } else {
        out += cell.dots == 1 ? '\'' : cell.dots == 2 ? '.' : ':';
      }
    } else if (cell.x_axis && cell.y_axis) {
      out += braille ? "\u253c" : "+";
    } else if (cell.x_axis) {
      out += braille ? "\u2500" : "-";
    } else if (cell.y_axis) {
      out += braille ? "\u2502" : "|";
    } else if (braille) {
      append_braille(out, 0);
    } else {
      out += ' ';
    }
  }
  if (current != Ink::Plain) {
    out += sgr(Ink::Plain);
  }
}

}  // namespace cubic::plot::detail
