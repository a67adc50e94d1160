/*
 * Spells control and non-ASCII bytes in visible ASCII, so 0x89 becomes M-^I.
 */
#include "console/terminal/printable.hpp"

namespace cubic::detail {

std::string printable(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (const char c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      out += "M-";
      byte &= 0x7f;
    }
    if (byte < 0x20 || byte == 0x7f) {
      out += '^';
      // Flipping bit 6 maps 0x1b to '[' and 0x7f to '?'.
      out += static_cast<char>(byte ^ 0x40);
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace cubic::detail
