// The echo of a typed line on a screen that is not a terminal.
#pragma once

#include <string>
#include <string_view>

namespace cubic::detail {

// `line` as a terminal would echo it: control characters in caret form (^C), bytes above 127 as
// M- followed by the form of the low seven bits, so that typed bytes cannot act on the terminal;
// but a character that the locale (LC_CTYPE) makes of several bytes and can show, as UTF-8's, as
// itself, unless it sets the direction of the text around it (U+202A to U+202E, U+2066 to U+2069).
std::string printable(std::string_view line);

// Whether every byte of `line` is printable ASCII (0x20 to 0x7e), so that `line` is its own echo.
bool is_printable(std::string_view line);

}  // namespace cubic::detail
