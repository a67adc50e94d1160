// The frame's cells, filled with the curve's dots, the axes and the marks, then written as glyphs.
#include "plot/canvas.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace cubic::plot::detail {
namespace {

// Braille's dot numbering: the left column holds dots 1, 2, 3 and 7 from the top, the right one
// 4, 5, 6 and 8; dot n is bit n - 1 above U+2800.
constexpr std::uint8_t BRAILLE_BITS[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

// The UTF-8 of the braille set's glyphs: U+2800 + bits is E2, A0 + the top two bits, 80 + the low
// six; the axes are U+2500, U+2502 and U+253C, the mark U+25CF.
constexpr unsigned char BRAILLE_BLOCK = 0xa0;  // the second byte of U+2800 to U+28FF, low 2 bits 0
constexpr unsigned char BOX_BLOCK = 0x94;      // the second byte of U+2500 to U+253F
constexpr unsigned char MARK_BLOCK = 0x97;     // the second byte of U+25C0 to U+25FF
constexpr unsigned char BLANK_LOW = 0x80;
constexpr unsigned char MARK_LOW = 0x8f;

struct GlyphSet {
  unsigned char blank[3];
  unsigned char across[3];  // the x axis
  unsigned char down[3];    // the y axis
  unsigned char cross[3];   // where they cross
};
constexpr GlyphSet BRAILLE_GLYPHS{{0xe2, BRAILLE_BLOCK, BLANK_LOW},
                                  {0xe2, BOX_BLOCK, 0x80},
                                  {0xe2, BOX_BLOCK, 0x82},
                                  {0xe2, BOX_BLOCK, 0xbc}};
constexpr GlyphSet ASCII_GLYPHS{{' '}, {'-'}, {'|'}, {'+'}};

// The dots of a run from dot row `first` to `last` of one side of a braille cell.
using Runs = std::array<std::array<std::uint8_t, 4>, 4>;
constexpr auto RUNS = [] {
  std::array<Runs, 2> runs{};
  for (int side = 0; side < 2; ++side) {
    for (int first = 0; first < 4; ++first) {
      for (int last = first; last < 4; ++last) {
        for (int dot = first; dot <= last; ++dot) {
          runs[side][first][last] |= BRAILLE_BITS[side][dot];
        }
      }
    }
  }
  return runs;
}();

// A row of the widest frame in one glyph, so that a row of any frame is one copy of its start.
constexpr std::size_t ROW_ROOM = 3 * static_cast<std::size_t>(MAXIMUM_SIZE.columns);
using Row = std::array<unsigned char, ROW_ROOM>;
constexpr Row row_of(const unsigned char (&glyph)[3], std::size_t glyph_bytes) {
  Row row{};
  for (std::size_t at = 0; at < row.size(); ++at) {
    row[at] = glyph[at % glyph_bytes];
  }
  return row;
}
constexpr Row BRAILLE_BLANK_ROW = row_of(BRAILLE_GLYPHS.blank, 3);
constexpr Row BRAILLE_AXIS_ROW = row_of(BRAILLE_GLYPHS.across, 3);
constexpr Row ASCII_BLANK_ROW = row_of(ASCII_GLYPHS.blank, 1);
constexpr Row ASCII_AXIS_ROW = row_of(ASCII_GLYPHS.across, 1);

// Fills `size` bytes with copies of their first `filled` bytes: the filled part doubled each time,
// so that a frame of up to a thousand rows takes ten copies.
void repeat(unsigned char* bytes, std::size_t size, std::size_t filled) {
  while (filled < size) {
    const std::size_t count = std::min(filled, size - filled);
    std::memcpy(bytes + filled, bytes, count);
    filled += count;
  }
}

// The curve comes before the marks, so that a cell holds braille (blank or with the dots of the
// dot column beside) or an axis, which the curve hides: chosen without a branch, whose way would
// change with every crossing of an axis.
void add_braille_dots(unsigned char* glyph, std::uint8_t bits) {
  const bool axis = glyph[1] == BOX_BLOCK;
  glyph[1] = static_cast<unsigned char>((axis ? BRAILLE_BLOCK : glyph[1]) | bits >> 6);
  glyph[2] = static_cast<unsigned char>((axis ? BLANK_LOW : glyph[2]) | (bits & 0x3f));
}

constexpr std::uint8_t ascii_bits(unsigned char glyph) {
  return glyph == '\'' ? 1 : glyph == '.' ? 2 : glyph == ':' ? 3 : 0;
}

// The runs of every dot column in braille, 2 dot columns and 4 dot rows a cell of 3 bytes: a
// picture holds a run for each of its dot columns, and this loop is most of the work of drawing
// one.
void add_braille_runs(unsigned char* bytes, std::size_t row_bytes, std::size_t first,
                      std::span<const int> tops, const int* bottoms) {
  for (std::size_t k = 0; k < tops.size(); ++k) {
    const std::size_t across = first + k;
    if (tops[k] > bottoms[k]) {
      continue;
    }
    const auto top = static_cast<unsigned>(tops[k]);
    const auto bottom = static_cast<unsigned>(bottoms[k]);
    const Runs& side = RUNS[across % 2];
    unsigned char* glyph = bytes + top / 4 * row_bytes + across / 2 * 3;
    // The first cell from the run's top dot, any whole cells, then the last one to its bottom dot.
    unsigned first_dot = top % 4;
    for (unsigned cells = bottom / 4 - top / 4; cells > 0; --cells, glyph += row_bytes) {
      add_braille_dots(glyph, side[first_dot][3]);
      first_dot = 0;
    }
    add_braille_dots(glyph, side[first_dot][bottom % 4]);
  }
}

// In ASCII a cell holds a single dot column, whose one run is all the curve there is in it: the
// curve hides the axis under it and the marks come after it, so that each glyph is the run's own,
// stored without a look at the cell: the top dot, both or the bottom one in a cell that holds
// both ends of the run, else ':' or '.' at its top, ':' between and ':' or '\'' at its bottom.
constexpr char ASCII_ONE_CELL[2][2] = {{'\'', ':'}, {' ', '.'}};  // by the top's dot, the bottom's
constexpr char ASCII_TOP_CELL[2] = {':', '.'};
constexpr char ASCII_BOTTOM_CELL[2] = {'\'', ':'};

void add_ascii_runs(unsigned char* bytes, std::size_t row_bytes, std::size_t first,
                    std::span<const int> tops, const int* bottoms) {
  for (std::size_t k = 0; k < tops.size(); ++k) {
    if (tops[k] > bottoms[k]) {
      continue;
    }
    const auto top = static_cast<unsigned>(tops[k]);
    const auto bottom = static_cast<unsigned>(bottoms[k]);
    unsigned char* glyph = bytes + top / 2 * row_bytes + first + k;
    unsigned cells = bottom / 2 - top / 2;
    if (cells == 0) {
      *glyph = static_cast<unsigned char>(ASCII_ONE_CELL[top % 2][bottom % 2]);
      continue;
    }
    *glyph = static_cast<unsigned char>(ASCII_TOP_CELL[top % 2]);
    for (; cells > 1; --cells) {
      glyph += row_bytes;
      *glyph = ':';
    }
    glyph[row_bytes] = static_cast<unsigned char>(ASCII_BOTTOM_CELL[bottom % 2]);
  }
}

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
constexpr std::size_t LONGEST_SGR = 9;  // "\x1b[0;1;31m"

}  // namespace

void Canvas::reset(int columns, int rows, int margin, Glyphs glyphs, int axis_row, int axis_column,
                   char* place) {
  columns_ = columns;
  rows_ = rows;
  margin_ = static_cast<std::size_t>(margin);
  const bool in_braille = glyphs == Glyphs::Braille;
  cell_bytes_ = in_braille ? 3 : 1;
  across_shift_ = in_braille ? 1 : 0;
  down_shift_ = in_braille ? 2 : 1;
  const GlyphSet& set = in_braille ? BRAILLE_GLYPHS : ASCII_GLYPHS;
  const std::size_t row_bytes = static_cast<std::size_t>(columns) * cell_bytes_;
  if (place != nullptr) {
    frame_ = reinterpret_cast<unsigned char*>(place);
  } else {
    bytes_.resize(frame_bytes());
    frame_ = bytes_.data();
  }
  // The first line with the y axis, copied into every line; then the x axis over its row.
  std::memset(frame_, ' ', margin_);
  std::memcpy(cell(0, 0), (in_braille ? BRAILLE_BLANK_ROW : ASCII_BLANK_ROW).data(), row_bytes);
  cell(0, 0)[row_bytes] = '\n';
  if (axis_column >= 0) {
    std::memcpy(cell(axis_column, 0), set.down, cell_bytes_);
  }
  repeat(frame_, frame_bytes(), line_bytes());
  if (axis_row >= 0) {
    std::memcpy(cell(0, axis_row), (in_braille ? BRAILLE_AXIS_ROW : ASCII_AXIS_ROW).data(),
                row_bytes);
    if (axis_column >= 0) {
      std::memcpy(cell(axis_column, axis_row), set.cross, cell_bytes_);
    }
  }
}

void Canvas::curve(int first, std::span<const int> tops, std::span<const int> bottoms) {
  const auto column = static_cast<std::size_t>(first);
  const std::span<const int> runs = tops.first(std::min(tops.size(), bottoms.size()));
  if (braille()) {
    add_braille_runs(cell(0, 0), line_bytes(), column, runs, bottoms.data());
  } else {
    add_ascii_runs(cell(0, 0), line_bytes(), column, runs, bottoms.data());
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

void Canvas::label(int row, std::string_view text) {
  std::memcpy(cell(0, row) - 1 - text.size(), text.data(), text.size());
}

std::size_t Canvas::room_for(int width, int rows, Style style) {
  // Every cell as long as a glyph can be, the margin's bytes included.
  const std::size_t escape = style.colour ? LONGEST_SGR : 0;
  const std::size_t cell = (style.glyphs == Glyphs::Braille ? 3 : 1) + escape;
  return (static_cast<std::size_t>(width) * cell + escape + 1) * static_cast<std::size_t>(rows);
}

char* Canvas::write_frame(char* at, bool colour) const {
  if (!colour) {
    if (at != reinterpret_cast<const char*>(frame_)) {
      std::memcpy(at, frame_, frame_bytes());
    }
    return at + frame_bytes();
  }
  for (int row = 0; row < rows_; ++row) {
    at = write_row(at, row);
  }
  return at;
}

char* Canvas::write_row(char* at, int row) const {
  const auto put = [&at](std::string_view bytes) {
    std::memcpy(at, bytes.data(), bytes.size());
    at += bytes.size();
  };
  put(std::string_view(reinterpret_cast<const char*>(cell(0, row)) - margin_, margin_));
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
      put(sgr(ink));
      current = ink;
    }
    put(std::string_view(reinterpret_cast<const char*>(glyph), cell_bytes_));
  }
  if (current != Ink::Plain) {
    put(sgr(Ink::Plain));
  }
  *at++ = '\n';
  return at;
}

}  // namespace cubic::plot::detail
