// The picture of a cubic y = a x^3 + b x^2 + c x + d at the terminal, with the real roots that a
// report printed marked on it.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cubic::plot {

// A real root as the report printed it: where the mark stands and the text under it. The text is
// shown without its leading and trailing spaces (the report's sign position), as ASCII: any byte
// outside the printable ASCII range shows as '?'.
struct Mark {
  double x;
  std::string label;
};

enum class Glyphs {
  Braille,  // 2x4 dots a cell (U+2800 to U+28FF), the axes in box-drawing glyphs, marks U+25CF
  Ascii,    // every byte below 0x80: 1x2 dots a cell (' . :), axes - | +, marks o
};

struct Style {
  Glyphs glyphs;
  bool colour;  // SGR escapes for the curve and the marks; without it no escape byte at all
};

// The whole picture in display cells: `rows` lines counting the two lines of labels under the
// frame, each line exactly `columns` cells wide.
struct Size {
  int columns;
  int rows;
};

inline constexpr Size MINIMUM_SIZE{20, 6};
// The largest size drawn, that parse_size accepts and size_for gives.
inline constexpr Size MAXIMUM_SIZE{1000, 1000};

// The picture of y = a x^3 + b x^2 + c x + d (coefficients in that order), each line ending in
// '\n', every line exactly size.columns display cells wide and size.rows lines in all. The curve
// is evaluated in double precision; the marks stand at the given x. Empty when the curve cannot
// be drawn in double precision (a coefficient not finite, or a == 0) or the size lies outside
// MINIMUM_SIZE to MAXIMUM_SIZE.
std::string draw(const std::array<double, 4>& coefficients, std::span<const Mark> roots, Size size,
                 Style style);
// The same picture written into `out` in place of what it held, reusing its room: a run draws one
// picture for every equation.
void draw(const std::array<double, 4>& coefficients, std::span<const Mark> roots, Size size,
          Style style, std::string& out);
// The same picture written at `at`, where picture_room(size, style) bytes are free; gives its end
// (`at` itself when nothing is drawn). A picture without colour is drawn there in place, so that
// a run that writes its output from a block of its own draws each one straight into it.
char* draw(const std::array<double, 4>& coefficients, std::span<const Mark> roots, Size size,
           Style style, char* at);
// The most bytes that a picture of `size` in `style` takes: 0 for a size that draws nothing.
std::size_t picture_room(Size size, Style style);

// The size in "COLUMNSxROWS" (decimal digits each, as in --plot=72x18), or nothing when the text
// is not such a size or lies outside MINIMUM_SIZE to MAXIMUM_SIZE.
std::optional<Size> parse_size(std::string_view text);

// The size for output on `fd`: at a terminal the window's width (at most MAXIMUM_SIZE.columns)
// and a third of its height, between 8 and 24 rows; otherwise (or when the window's size is
// unknown) 72x18. A window narrower than MINIMUM_SIZE.columns gives a size that draws nothing.
Size size_for(int fd);

// The style for output on `fd`: braille when the locale's character set (LC_CTYPE, as the
// program set it) is UTF-8 and TERM is not "dumb", else ASCII; colour only when `fd` is a
// terminal, TERM is not "dumb" and the environment has no NO_COLOR (whatever its value).
Style style_for(int fd);

}  // namespace cubic::plot
