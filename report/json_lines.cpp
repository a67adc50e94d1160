// The JSON lines of --json: one object an equation, of a fixed schema, put together from fixed
// pieces and the strings it escapes as RFC 8259 asks. Every character beyond ASCII is written as
// \uXXXX (a pair of them beyond U+FFFF), so that the lines are UTF-8 whatever the input held, and
// no control character of any range, nor a character that reorders a line, reaches a terminal
// that shows them. RapidJSON's writer made the same lines at 3.6 times the cost of the text
// reports, as it takes every character through its transcoder. Each line is put together in
// place in the console's output, of pieces of a size fixed at compile time wherever one can be:
// a copy of a size known only at run time is a call of the C library, and a line holds some
// twenty pieces.
#include <algorithm>
#include <array>
#include <bit>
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
// take, so that no piece tests for room of its own; a piece may even write beyond its end, into
// the room of the pieces behind it, which write over it.
template <std::size_t N>
char* put(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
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

// The input's string, cut where the reader stops reading, with "..." behind.
std::size_t input_room(std::string_view input) {
  return string_room(std::min(input.size(), detail::MAX_LINE_LENGTH)) + 3;
}

// Eight bytes of text as a word that holds the first in its lowest byte, on every machine, and
// back.
std::uint64_t load(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, 8);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return word;
}

void store(char* at, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  std::memcpy(at, &word, 8);
}

// The bytes of a word (as load makes it) that a JSON string does not take as they are: below 0x20
// or above 0x7E, or the quote or the backslash, each with the top bit of its byte set. A test
// carries or borrows into the next byte up only from a byte that it sets, so the lowest bit set
// is that of the first such byte, though bytes behind it may be set without cause.
std::uint64_t escaped_bytes(std::uint64_t word) {
  constexpr std::uint64_t ONES = 0x0101010101010101;
  constexpr std::uint64_t TOPS = 0x8080808080808080;
  const auto zero_byte = [](std::uint64_t x) { return (x - ONES) & ~x & TOPS; };
  const std::uint64_t below = (word - ONES * 0x20) & ~word & TOPS;
  const std::uint64_t above = ((word + ONES) | word) & TOPS;  // 0x7F and up
  return below | above | zero_byte(word ^ (ONES * '"')) | zero_byte(word ^ (ONES * '\\'));
}

// Copies eight bytes from `from` to `to` and gives how many of them come before the first that
// is escaped (8 when none is).
std::size_t copy_eight(const char* from, char* to) {
  const std::uint64_t word = load(from);
  store(to, word);
  const std::uint64_t escaped = escaped_bytes(word);
  return escaped == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(escaped)) / 8;
}

// The same for sixteen bytes, in the compiler's vector type, which each of the program's
// machines holds in one register: its tests are one instruction each, for sixteen bytes at once.
// First how many come before the first that is escaped (16 when none is).
[[gnu::always_inline]] inline std::size_t plain_of_sixteen(const char* from) {
  using Bytes = signed char __attribute__((vector_size(16)));
  Bytes bytes;
  std::memcpy(&bytes, from, sizeof bytes);
  // As signed bytes, those from 0x80 on are below 0x20 too.
  const Bytes escaped = (bytes < 0x20) | (bytes == 0x7F) | (bytes == '"') | (bytes == '\\');
  char marks[sizeof escaped];
  std::memcpy(marks, &escaped, sizeof escaped);
  const std::uint64_t first = load(marks);
  const std::uint64_t second = load(marks + 8);
  if ((first | second) == 0) {
    return 16;
  }
  return first != 0 ? static_cast<std::size_t>(std::countr_zero(first)) / 8
                    : 8 + static_cast<std::size_t>(std::countr_zero(second)) / 8;
}

std::size_t copy_sixteen(const char* from, char* to) {
  std::memcpy(to, from, 16);
  return plain_of_sixteen(from);
}

// Writes `text` as a JSON string, quotes included: printable ASCII as it is but for the quote
// and the backslash, the five controls that have one as \t and the like, each other character as
// \uXXXX (a surrogate pair beyond U+FFFF), and each byte that belongs to no well-formed UTF-8
// character as the text \\xHH, which keeps its bytes visible. The bytes that go as they are, all
// of them in most lines, are tested and copied sixteen or eight at a time.
char* put_string(char* at, std::string_view text) {
  *at++ = '"';
  const char* from = text.data();
  const char* const end = from + text.size();
  // Most lines: sixteen to thirty-two bytes, none of them escaped, in two copies that overlap.
  if (text.size() >= 16 && text.size() <= 32 && plain_of_sixteen(from) == 16 &&
      plain_of_sixteen(end - 16) == 16) {
    std::memcpy(at, from, 16);
    std::memcpy(at + text.size() - 16, end - 16, 16);
    at += text.size();
    *at++ = '"';
    return at;
  }
  const char* copied = from;  // from here to `from` the bytes went out as they are
  while (from != end) {
    const auto left = static_cast<std::size_t>(end - from);
    const auto clean = static_cast<std::size_t>(end - copied);
    // The next bytes, or where fewer are left the last ones, overlapping some that went out as
    // they are: copied whole, then the cursor taken up to the first that is escaped.
    const std::size_t width = left >= 16 || clean >= 16 ? 16 : left >= 8 || clean >= 8 ? 8 : 0;
    if (width != 0) {
      const std::size_t back = left >= width ? 0 : width - left;
      const std::size_t plain = (width == 16 ? copy_sixteen(from - back, at - back)
                                             : copy_eight(from - back, at - back)) -
                                back;
      at += plain;
      from += plain;
      if (plain == width - back) {
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(*from);
    std::size_t length = 1;
    if (c >= 0x20 && c <= 0x7E && c != '"' && c != '\\') {
      // Of a short text, one byte at a time.
      *at++ = static_cast<char>(c);
      ++from;
      continue;
    }
    const std::string_view rest(from, static_cast<std::size_t>(end - from));
    if (c == '"' || c == '\\') {
      *at++ = '\\';
      *at++ = static_cast<char>(c);
    } else if (c == '\t' || c == '\n' || c == '\r' || c == '\b' || c == '\f') {
      static constexpr char SHORT[] = "btn\0fr";  // from \b (8) to \r (13)
      *at++ = '\\';
      *at++ = SHORT[c - '\b'];
    } else if (c < 0x80) {
      at = put_u_escape(at, c);
    } else if ((length = utf8_length(rest)) == 0) {
      at = put(at, "\\\\x");  // the backslash itself escaped
      *at++ = HEX[c >> 4];
      *at++ = HEX[c & 0xF];
      length = 1;
    } else {
      const char32_t point = code_point(rest, length);
      if (point > 0xFFFF) {
        at = put_u_escape(at, 0xD800 + static_cast<unsigned>((point - 0x10000) >> 10));
        at = put_u_escape(at, 0xDC00 + static_cast<unsigned>((point - 0x10000) & 0x3FF));
      } else {
        at = put_u_escape(at, static_cast<unsigned>(point));
      }
    }
    from += length;
    copied = from;
  }
  *at++ = '"';
  return at;
}

// A value's text is laid out where it goes, at its first place in the line, with its sign's
// position, which the opening quote takes or the sign shown follows; where it stands again (the
// pair's parts, in two roots each) its digits are copied from there.
std::size_t text_room(const PrintedNumber& value) {
  return value.is_short() ? detail::NUMBER_TEXT_ROOM : detail::long_text_room(value);
}

// The most characters a value takes in a root: its text, a sign and two quotes.
std::size_t value_room(const PrintedNumber& value) {
  return text_room(value) + 3;
}

// The value's text and whether it holds a sign, as the text report prints it. The Real of the
// default mode is laid out with the one call of the formatter, as the text report lays it out.
std::size_t format_value(const PrintedNumber& value, char* out) {
  if (value.held_as_real()) {
    return detail::format_number(value.real(), out);
  }
  return value.is_short() ? detail::format_short(value, out) : detail::format_long(value, out);
}

bool is_negative(const PrintedNumber& value) {
  return value.held_as_real() ? value.real() < 0 : value.negative();
}

bool is_zero(const PrintedNumber& value) {
  return value.held_as_real() ? value.real() == 0 : value.is_zero();
}

// Where a value was laid out, for its second place.
struct ValueText {
  const char* digits = nullptr;  // behind the sign's position
  std::size_t size = 0;
  bool negative = false;  // the text's sign
};

// The first place of a value as a JSON string, the pair's conjugate part with the opposite sign.
// The sign is stored in any case, in front of the text or under the quote, as the signs of the
// roots come at random.
[[gnu::always_inline]] inline char* put_value(char* at, const PrintedNumber& value, bool negated,
                                              ValueText& laid_out) {
  laid_out.negative = is_negative(value);
  const bool negative = laid_out.negative != (negated && !is_zero(value));
  char* const text = at + (negative ? 1 : 0);
  const std::size_t size = format_value(value, text);
  text[0] = '-';
  at[0] = '"';
  laid_out.digits = text + 1;
  laid_out.size = size - 1;
  char* const end = text + size;
  *end = '"';
  return end + 1;
}

// Its second place, in a later root: its digits copied, the few of a short value in one copy of
// a size fixed at compile time, which the pieces of a root between the two places leave room
// for.
char* put_value_again(char* at, const ValueText& value, bool negated) {
  constexpr std::size_t MOST_COPIED = 16;
  *at++ = '"';
  const bool zero = value.size == 1 && value.digits[0] == '0';
  *at = '-';
  at += value.negative != (negated && !zero) ? 1 : 0;
  if (value.size <= MOST_COPIED) {
    std::memcpy(at, value.digits, MOST_COPIED);
  } else {
    std::memcpy(at, value.digits, value.size);
  }
  at += value.size;
  *at++ = '"';
  return at;
}

char* put_pattern(char* at, Pattern pattern) {
  switch (pattern) {
    case Pattern::ThreeSeparate:
      return put(at, ",\"pattern\":\"distinct\",\"roots\":[");
    case Pattern::Triple:
      return put(at, ",\"pattern\":\"triple\",\"roots\":[");
    case Pattern::SeparateAndDouble:
      return put(at, ",\"pattern\":\"double\",\"roots\":[");
    case Pattern::ComplexPair:
      return put(at, ",\"pattern\":\"complex\",\"roots\":[");
  }
  return put(at, ",\"pattern\":\"\",\"roots\":[");
}

// The most characters of the fixed pieces of a line and its whole numbers, around its strings
// and values.
constexpr std::size_t PIECES_ROOM = 256;

char* put_number(char* at, long value) {
  if (value >= 0 && value < 10) {  // the digits asked, most often
    *at = static_cast<char>('0' + value);
    return at + 1;
  }
  return std::to_chars(at, at + 24, value).ptr;
}

}  // namespace

template <typename Write>
void JsonLines::write_line(std::size_t room, Write write) {
  if (room <= Console::MADE_LINE_ROOM) {
    console_.write_line_made(room,
                             [&](char* at) { return static_cast<std::size_t>(write(at) - at); });
    return;
  }
  if (room > room_size_) {
    room_ = std::make_unique<char[]>(room);
    room_size_ = room;
  }
  char* const end = write(room_.get());
  console_.write_text(std::string_view(room_.get(), static_cast<std::size_t>(end - room_.get())),
                      Separator::EndLine);
}

// Inlined in both writers: a call of its own would cost more than its few steps.
[[gnu::always_inline]] inline char* JsonLines::put_start(char* at, long line,
                                                         std::string_view input) {
  at = put(at, "{\"line\":");
  const unsigned last = line_size_ == 0 ? 0 : line_word_ >> (8 * (line_size_ - 1)) & 0xFF;
  if (line > 0 && line - 1 == line_ && line_size_ != 0 && last != '9') {
    line_word_ += std::uint64_t{1} << (8 * (line_size_ - 1));
  } else if (line > 0 && line < 100000000) {
    std::uint64_t word = 0;
    std::size_t size = 0;
    for (auto rest = static_cast<unsigned long>(line); rest != 0; rest /= 10) {
      word = word << 8 | ('0' + rest % 10);
      ++size;
    }
    line_word_ = word;
    line_size_ = size;
  } else {
    line_size_ = 0;
  }
  line_ = line;
  if (line_size_ != 0) {
    store(at, line_word_);
    at += line_size_;
  } else {
    at = std::to_chars(at, at + 24, line).ptr;
  }
  at = put(at, ",\"input\":");
  if (input.size() > detail::MAX_LINE_LENGTH) {
    // A line cut where the reader stops reading, with "..." behind, as a refusal names it.
    return put(put_string(at, input.substr(0, detail::MAX_LINE_LENGTH)) - 1, "...\"");
  }
  return put_string(at, input);
}

void JsonLines::write_refusal(long line, std::string_view input, std::string_view refusal) {
  write_line(PIECES_ROOM + input_room(input) + string_room(refusal.size()), [&](char* at) {
    at = put_start(at, line, input);
    at = put(at, ",\"error\":");
    at = put_string(at, refusal);
    *at++ = '}';
    return at;
  });
}

void JsonLines::write_answer(long line, std::string_view input, bool exact, const Answer& answer) {
  std::array<Root, 3> roots{};
  const std::size_t count = ordered_roots(answer, roots);
  std::size_t room = PIECES_ROOM + input_room(input);
  for (const PrintedNumber& value : answer.values) {
    room += 2 * value_room(value);  // in two roots at most
  }
  write_line(room, [&](char* at) {
    at = put_start(at, line, input);
    at = exact ? put(at, ",\"exact\":true,\"digits\":") : put(at, ",\"exact\":false,\"digits\":");
    at = put_number(at, answer.digits);
    at = put_pattern(at, answer.pattern);
    // A real root's value stands once; the pair's parts stand in its two roots, the first of
    // which lays them out.
    ValueText real_text;
    ValueText pair_re;
    ValueText pair_im;
    bool pair_laid_out = false;
    for (std::size_t k = 0; k < count; ++k) {
      if (k > 0) {
        *at++ = ',';
      }
      at = put(at, "{\"re\":");
      const Root& root = roots[k];
      if (root.im == nullptr) {
        at = put_value(at, *root.re, false, real_text);
        at = put(at, ",\"im\":\"0\",\"multiplicity\":");
      } else if (!pair_laid_out) {
        at = put_value(at, *root.re, false, pair_re);
        at = put_value(put(at, ",\"im\":"), *root.im, root.negative_im, pair_im);
        at = put(at, ",\"multiplicity\":");
        pair_laid_out = true;
      } else {
        at = put_value_again(at, pair_re, false);
        at = put_value_again(put(at, ",\"im\":"), pair_im, root.negative_im);
        at = put(at, ",\"multiplicity\":");
      }
      *at++ = static_cast<char>('0' + root.multiplicity);
      *at++ = '}';
    }
    return put(at, "]}");
  });
}

}  // namespace cubic
