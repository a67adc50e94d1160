// The strings of the JSON lines: the room one takes, and its text.
#pragma once

#include <cstddef>
#include <string_view>

namespace cubic::detail {

// The most characters a string of `size` bytes can take as JSON, quotes included: six for a byte
// (\u00XX for a control character, \\xHH for a stray byte), and no more for a character of
// several bytes (twelve for four, six for two or three).
inline constexpr std::size_t json_string_room(std::size_t size) {
  return 6 * size + 2;
}

// Writes `text` as a JSON string, quotes included, from `at`, which has room for
// json_string_room(text.size()) characters; gives the end. Printable ASCII goes as it is but for
// the quote and the backslash, the five controls that have one as \t and the like, each other
// character as \uXXXX (a surrogate pair beyond U+FFFF), and each byte that belongs to no
// well-formed UTF-8 character as the text \\xHH, which keeps its bytes visible.
char* put_json_string(char* at, std::string_view text);

}  // namespace cubic::detail
