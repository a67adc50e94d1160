// The picture's size and style from the terminal, the locale and the environment.
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "plot/plot.hpp"

namespace cubic::plot {
namespace {

constexpr Size PIPED_SIZE{72, 18};

bool dumb_terminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

// `text` as a number of decimal digits alone (no sign, no space), no greater than `limit`.
std::optional<int> number(std::string_view text, int limit) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
      text.front() < '0' || text.front() > '9' || value > limit) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<Size> parse_size(std::string_view text) {
  const auto times = text.find('x');
  if (times == std::string_view::npos) {
    return std::nullopt;
  }
  const auto columns = number(text.substr(0, times), MAXIMUM_SIZE.columns);
  const auto rows = number(text.substr(times + 1), MAXIMUM_SIZE.rows);
  if (!columns || !rows || *columns < MINIMUM_SIZE.columns || *rows < MINIMUM_SIZE.rows) {
    return std::nullopt;
  }
  return Size{*columns, *rows};
}

Size size_for(int fd) {
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) {
    return PIPED_SIZE;
  }
  // A third of the window, to the nearest row, so that the report above it stays in sight.
  return Size{std::min(int{window.ws_col}, MAXIMUM_SIZE.columns),
              std::clamp((window.ws_row + 1) / 3, 8, 24)};
}

Style style_for(int fd) {
  const bool dumb = dumb_terminal();
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // A dumb terminal shows escapes as text, so it gets no colour either.
  const bool colour = isatty(fd) == 1 && !dumb && std::getenv("NO_COLOR") == nullptr;
  return Style{utf8 && !dumb ? Glyphs::Braille : Glyphs::Ascii, colour};
}

}  // namespace cubic::plot
