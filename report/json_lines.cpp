// The JSON lines of --json: one object an equation, of a fixed schema, put together from fixed
// pieces and the strings it escapes as RFC 8259 asks. Every character beyond ASCII is written as
// \uXXXX (a pair of them beyond U+FFFF), so that the lines are UTF-8 whatever the input held, and
// no control character of any range, nor a character that reorders a line, reaches a terminal
// that shows them. RapidJSON's writer made the same lines at 3.6 times the cost of the text
// reports, as it takes every character through its transcoder; these pieces cost a fifth.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "report/report.hpp"

namespace cubic {

namespace {

// The length of the well-formed UTF-8 character at the start of `bytes` (RFC 3629: no overlong
// form, no surrogate, nothing above U+10FFFF); 0 when it starts with no such character.
std::size_t utf8_length(std::string_view bytes) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte, which rules out the bad forms
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (bytes.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) {
      return 0;
    }
  }
  return length;
}

// The code point of the well-formed UTF-8 character of `length` bytes at the start of `bytes`.
char32_t code_point(std::string_view bytes, std::size_t length) {
  static constexpr unsigned char LEAD_BITS[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t point = static_cast<unsigned char>(bytes[0]) & LEAD_BITS[length];
  for (std::size_t k = 1; k < length; ++k) {
    point = point << 6 | (static_cast<unsigned char>(bytes[k]) & 0x3F);
  }
  return point;
}

constexpr char HEX[] = "0123456789ABCDEF";

// The line is written through a cursor into room made beforehand for the longest text it can
// take, so that no piece tests for room of its own.
template <std::size_t N>
char* put(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* put_u_escape(char* at, unsigned unit) {
  at[0] = '\\';
  at[1] = 'u';
  at[2] = HEX[unit >> 12 & 0xF];
  at[3] = HEX[unit >> 8 & 0xF];
  at[4] = HEX[unit >> 4 & 0xF];
  at[5] = HEX[unit & 0xF];
  return at + 6;
}

// The most characters a string of `size` bytes can take as JSON, quotes included: six for a byte
// (\u00XX for a control character, \\xHH for a stray byte), and no more for a character of
// several bytes (twelve for four, six for two or three).
constexpr std::size_t string_room(std::size_t size) {
  return 6 * size + 2;
}

// How many of the first characters of `text` a JSON string takes as they are (printable ASCII but
// the quote and the backslash), eight at a time: a byte below 0x20 or above 0x7E, or equal to
// either mark, sets the top bit of its byte in the word's test.
std::size_t plain_length(std::string_view text) {
  constexpr std::uint64_t ONES = 0x0101010101010101;
  constexpr std::uint64_t TOPS = 0x8080808080808080;
  const auto zero_byte = [](std::uint64_t x) { return (x - ONES) & ~x & TOPS; };
  const auto plain_word = [&](std::size_t from) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + from, 8);
    const std::uint64_t below = (word - ONES * 0x20) & ~word & TOPS;
    const std::uint64_t above = ((word + ONES * 0x01) | word) & TOPS;  // 0x7F and up
    return (below | above | zero_byte(word ^ (ONES * '"')) | zero_byte(word ^ (ONES * '\\'))) == 0;
  };
  std::size_t at = 0;
  while (at + 8 <= text.size() && plain_word(at)) {
    at += 8;
  }
  // The last eight bytes, overlapping those already tested, rather than one byte at a time.
  if (at < text.size() && text.size() >= 8 && at + 8 > text.size() && plain_word(text.size() - 8)) {
    return text.size();
  }
  for (; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
      break;
    }
  }
  return at;
}

// Writes `text` as a JSON string, quotes included: printable ASCII as it is but for the quote
// and the backslash, the five controls that have one as \t and the like, each other character as
// \uXXXX (a surrogate pair beyond U+FFFF), and each byte that belongs to no well-formed UTF-8
// character as the text \xHH, which keeps its bytes visible.
char* put_string(char* at, std::string_view text) {
  *at++ = '"';
  const std::size_t plain = plain_length(text);
  at = put(at, text.substr(0, plain));
  text.remove_prefix(plain);
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (c == '"' || c == '\\') {
      *at++ = '\\';
      *at++ = static_cast<char>(c);
    } else if (c >= 0x20 && c <= 0x7E) {
      *at++ = static_cast<char>(c);
    } else if (c == '\t' || c == '\n' || c == '\r' || c == '\b' || c == '\f') {
      static constexpr char SHORT[] = "btn\0fr";  // from \b (8) to \r (13)
      *at++ = '\\';
      *at++ = SHORT[c - '\b'];
    } else if (c < 0x80) {
      at = put_u_escape(at, c);
    } else if ((length = utf8_length(text)) == 0) {
      at = put(at, "\\\\x");  // the backslash itself escaped
      *at++ = HEX[c >> 4];
      *at++ = HEX[c & 0xF];
      length = 1;
    } else {
      const char32_t point = code_point(text, length);
      if (point > 0xFFFF) {
        at = put_u_escape(at, 0xD800 + static_cast<unsigned>((point - 0x10000) >> 10));
        at = put_u_escape(at, 0xDC00 + static_cast<unsigned>((point - 0x10000) & 0x3FF));
      } else {
        at = put_u_escape(at, static_cast<unsigned>(point));
      }
    }
    text.remove_prefix(length);
  }
  *at++ = '"';
  return at;
}

// The most characters a value can take: its digits and point, a sign, two quotes and an exponent
// of a long.
std::size_t value_room(const PrintedNumber& number) {
  // A short value's digits (seven at most) are within NUMBER_TEXT_ROOM, so a Real's are not made
  // here to be counted.
  return (number.is_short() ? 0 : number.digits().size()) + detail::NUMBER_TEXT_ROOM + 4;
}

// A value as the text report prints it, with its sign's position: laid out once, as a pair's
// parts stand in two roots each.
struct ValueText {
  char text[detail::NUMBER_TEXT_ROOM];
  std::string long_text;  // beyond the short form's digits
  std::string_view shown;

  void lay_out(const PrintedNumber& number) {
    if (number.is_short()) {
      shown = std::string_view(text, detail::format_short(number, text));
    } else {
      long_text = format_printed(number);
      shown = long_text;
    }
  }
};

// A value as a JSON string, without its sign's position; the pair's conjugate part with the
// opposite sign.
char* put_value(char* at, const ValueText& value, bool negated = false) {
  *at++ = '"';
  const bool zero = value.shown == " 0";
  if ((value.shown[0] == '-') != (negated && !zero)) {
    *at++ = '-';
  }
  at = put(at, value.shown.substr(1));
  *at++ = '"';
  return at;
}

std::string_view pattern_name(Pattern pattern) {
  switch (pattern) {
    case Pattern::ThreeSeparate:
      return "\"distinct\"";
    case Pattern::Triple:
      return "\"triple\"";
    case Pattern::SeparateAndDouble:
      return "\"double\"";
    case Pattern::ComplexPair:
      return "\"complex\"";
  }
  return "\"\"";
}

// The most characters of a whole number and of the fixed pieces of a line around its strings.
constexpr std::size_t NUMBER_ROOM = 24;
constexpr std::size_t PIECES_ROOM = 200;

char* put_number(char* at, long value) {
  if (value >= 0 && value < 10) {  // the digits asked, most often
    *at = static_cast<char>('0' + value);
    return at + 1;
  }
  return std::to_chars(at, at + NUMBER_ROOM, value).ptr;
}

}  // namespace

char* JsonLines::start(std::size_t room, long line, std::string_view input) {
  const bool cut = input.size() > detail::MAX_LINE_LENGTH;
  if (cut) {
    input = input.substr(0, detail::MAX_LINE_LENGTH);
  }
  room += PIECES_ROOM + string_room(input.size());
  if (room > room_size_) {
    room_ = std::make_unique<char[]>(room);
    room_size_ = room;
  }
  char* at = put(room_.get(), "{\"line\":");
  at = put_number(at, line);
  at = put(at, ",\"input\":");
  at = put_string(at, input);
  if (cut) {
    // A line cut where the reader stops reading, with "..." behind, as a refusal names it.
    at = put(at - 1, "...\"");
  }
  return at;
}

void JsonLines::finish(char* at) {
  *at++ = '}';
  console_.write_text(std::string_view(room_.get(), static_cast<std::size_t>(at - room_.get())),
                      Separator::EndLine);
}

void JsonLines::write_refusal(long line, std::string_view input, std::string_view refusal) {
  char* at = start(string_room(refusal.size()), line, input);
  at = put(at, ",\"error\":");
  finish(put_string(at, refusal));
}

void JsonLines::write_answer(long line, std::string_view input, bool exact, const Answer& answer) {
  std::size_t room = 0;
  for (const PrintedNumber& value : answer.values) {
    room += 2 * value_room(value);
  }
  char* at = start(room, line, input);
  at = exact ? put(at, ",\"exact\":true,\"digits\":") : put(at, ",\"exact\":false,\"digits\":");
  at = put_number(at, answer.digits);
  at = put(at, ",\"pattern\":");
  at = put(at, pattern_name(answer.pattern));
  at = put(at, ",\"roots\":[");
  std::array<Root, 3> roots{};
  const std::size_t count = ordered_roots(answer, roots);
  std::array<ValueText, 3> texts;
  const std::size_t values = answer.pattern == Pattern::Triple              ? 1
                             : answer.pattern == Pattern::SeparateAndDouble ? 2
                                                                            : 3;
  for (std::size_t k = 0; k < values; ++k) {
    texts[k].lay_out(answer.values[k]);
  }
  const auto text_of = [&](const PrintedNumber* value) -> const ValueText& {
    return texts[static_cast<std::size_t>(value - answer.values.data())];
  };
  for (std::size_t k = 0; k < count; ++k) {
    at = k == 0 ? put(at, "{\"re\":") : put(at, ",{\"re\":");
    at = put_value(at, text_of(roots[k].re));
    at = put(at, ",\"im\":");
    at = roots[k].im == nullptr ? put(at, "\"0\"")
                                : put_value(at, text_of(roots[k].im), roots[k].negative_im);
    at = put(at, ",\"multiplicity\":");
    *at++ = static_cast<char>('0' + roots[k].multiplicity);
    *at++ = '}';
  }
  *at++ = ']';
  finish(at);
}

}  // namespace cubic
