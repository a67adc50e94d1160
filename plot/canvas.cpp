#include "plot/canvas.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace cubic::plot::detail {
namespace {

// Braille's dot numbering: the left column holds dots 1, 2, 3 and 7 from the top, the right one
// 4, 5, 6 and 8; dot n is bit n - 1 above U+2800.
constexpr std::uint8_t BRAILLE_BITS[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

// The UTF-8 of the braille set's glyphs: U+2800 + bits is E2, A0 + the top two bits, 80 + the low
// six; the axes are U+2500, U+2502 and U+253C, the mark U+25CF.
constexpr unsigned char LEAD = 0xe2;
constexpr unsigned char BRAILLE_BLOCK = 0xa0;  // the second byte of U+2800 to U+28FF, low 2 bits 0
constexpr unsigned char BOX_BLOCK = 0x94;      // the second byte of U+2500 to U+253F
constexpr unsigned char MARK_BLOCK = 0x97;     // the second byte of U+25C0 to U+25FF
constexpr unsigned char BLANK_LOW = 0x80;
constexpr unsigned char ACROSS_LOW = 0x80;  // U+2500, the x axis
constexpr unsigned char DOWN_LOW = 0x82;    // U+2502, the y axis
constexpr unsigned char CROSS_LOW = 0xbc;   // U+253C, where they cross
constexpr unsigned char MARK_LOW = 0x8f;    // U+25CF

// ASCII's dot glyphs by their bits: none, the top dot, the bottom one, both.
constexpr char ASCII_DOTS[4] = {' ', '\'', '.', ':'};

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

std::uint8_t ascii_bits(unsigned char glyph) {
  return glyph == '\'' ? 1 : glyph == '.' ? 2 : glyph == ':' ? 3 : 0;
}

}  // namespace

void Canvas::reset(int columns, int rows, Glyphs glyphs) {
  columns_ = columns;
  rows_ = rows;
  cell_bytes_ = glyphs == Glyphs::Braille ? 3 : 1;
  const std::size_t size = static_cast<std::size_t>(columns * rows) * cell_bytes_;
  bytes_.resize(size);
  unsigned char* bytes = bytes_.data();
  if (!braille()) {
    std::memset(bytes, ' ', size);
    return;
  }
  // One blank cell, then the blank part doubled, so that a frame of up to a million cells takes
  // a few dozen copies rather than a store a byte.
  bytes[0] = LEAD;
  bytes[1] = BRAILLE_BLOCK;
  bytes[2] = BLANK_LOW;
  for (std::size_t filled = cell_bytes_; filled < size;) {
    const std::size_t count = std::min(filled, size - filled);
    std::memcpy(bytes + filled, bytes, count);
    filled += count;
  }
}

void Canvas::axis(unsigned char* glyph, bool across) const {
  if (braille()) {
    if (glyph[1] == BRAILLE_BLOCK && glyph[2] == BLANK_LOW) {
      glyph[1] = BOX_BLOCK;
      glyph[2] = across ? ACROSS_LOW : DOWN_LOW;
    } else if (glyph[1] == BOX_BLOCK && glyph[2] == (across ? DOWN_LOW : ACROSS_LOW)) {
      glyph[2] = CROSS_LOW;
    }
    return;
  }
  if (glyph[0] == ' ') {
    glyph[0] = across ? '-' : '|';
  } else if (glyph[0] == (across ? '|' : '-')) {
    glyph[0] = '+';
  }
}

void Canvas::x_axis(int row) {
  for (int column = 0; column < columns_; ++column) {
    axis(cell(column, row), true);
  }
}

void Canvas::y_axis(int column) {
  for (int row = 0; row < rows_; ++row) {
    axis(cell(column, row), false);
  }
}

void Canvas::add_dots(unsigned char* glyph, std::uint8_t bits) const {
  if (braille()) {
    if (glyph[1] == MARK_BLOCK) {
      return;
    }
    if (glyph[1] == BOX_BLOCK) {  // the curve hides the axis under it
      glyph[1] = BRAILLE_BLOCK;
      glyph[2] = BLANK_LOW;
    }
    glyph[1] |= static_cast<unsigned char>(bits >> 6);
    glyph[2] |= static_cast<unsigned char>(bits & 0x3f);
    return;
  }
  if (glyph[0] != 'o') {
    glyph[0] = static_cast<unsigned char>(ASCII_DOTS[ascii_bits(glyph[0]) | bits]);
  }
}

void Canvas::dots(int across, int top, int bottom) {
  const int column = across / dots_across();
  const int side = across % dots_across();
  const int down = dots_down();
  for (int row = top / down; row <= bottom / down; ++row) {
    // The dot rows of the run within this cell, counted from the cell's top.
    const int first = std::max(top - row * down, 0);
    const int last = std::min(bottom - row * down, down - 1);
    std::uint8_t bits = 0;
    for (int dot = first; dot <= last; ++dot) {
      bits |= braille() ? BRAILLE_BITS[side][dot] : static_cast<std::uint8_t>(1 << dot);
    }
    add_dots(cell(column, row), bits);
  }
}

void Canvas::mark(int column, int row) {
  unsigned char* glyph = cell(column, row);
  if (braille()) {
    glyph[1] = MARK_BLOCK;
    glyph[2] = MARK_LOW;
  } else {
    glyph[0] = 'o';
  }
}

void Canvas::append_row(std::string& out, int row, bool colour) const {
  const auto* glyphs = reinterpret_cast<const char*>(cell(0, row));
  if (!colour) {
    out.append(glyphs, static_cast<std::size_t>(columns_) * cell_bytes_);
    return;
  }
  Ink current = Ink::Plain;
  for (int column = 0; column < columns_; ++column) {
    const unsigned char* glyph = cell(column, row);
    const bool blank =
        braille() ? glyph[1] == BRAILLE_BLOCK && glyph[2] == BLANK_LOW : glyph[0] == ' ';
    const bool marked = glyph[braille() ? 1 : 0] == (braille() ? MARK_BLOCK : 'o');
    const bool axis = braille() ? glyph[1] == BOX_BLOCK : ascii_bits(glyph[0]) == 0;
    const Ink ink = marked ? Ink::Mark : axis ? Ink::Plain : Ink::Curve;
    // A blank cell shows no ink, so the colour of the cells before it may run on through it.
    if (ink != current && !blank) {
      out += sgr(ink);
      current = ink;
    }
    out.append(reinterpret_cast<const char*>(glyph), cell_bytes_);
  }
  if (current != Ink::Plain) {
    out += sgr(Ink::Plain);
  }
}

}  // namespace cubic::plot::detail
