// The record of the screen's current line, kept as the output reaches the screen.

#include "console/screen_line.hpp"

namespace cubic::detail {

void ScreenLine::shown(std::string_view bytes) {
  if (bytes.empty()) {
    return;
  }
  mid_line_ = bytes.back() != '\n' ? 1 : 0;
  if (!is_terminal_) {
    return;
  }
  const std::size_t start = bytes.find_last_of("\n\r");
  if (start == std::string_view::npos) {
    text_ += bytes;
  } else {
    text_.assign(bytes.substr(start + 1));
  }
}

}  // namespace cubic::detail
