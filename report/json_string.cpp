// The strings of the JSON lines, escaped as RFC 8259 asks, everything beyond ASCII as \uXXXX.
#include "report/json_string.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace cubic::detail {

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

char* put_u_escape(char* at, unsigned unit) {
  at[0] = '\\';
  at[1] = 'u';
  at[2] = HEX[unit >> 12 & 0xF];
  at[3] = HEX[unit >> 8 & 0xF];
  at[4] = HEX[unit >> 4 & 0xF];
  at[5] = HEX[unit & 0xF];
  return at + 6;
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

// How many of sixteen bytes come before the first that is escaped (16 when none is), tested in
// the compiler's vector type, which each of the program's machines holds in one register: each
// test is one instruction for the sixteen bytes.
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

// Copies sixteen bytes as copy_eight copies eight.
std::size_t copy_sixteen(const char* from, char* to) {
  std::memcpy(to, from, 16);
  return plain_of_sixteen(from);
}

}  // namespace

// The bytes that go as they are, all of them in most lines, are tested and copied sixteen or
// eight at a time.
char* put_json_string(char* at, std::string_view text) {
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
      at[0] = '\\';  // the backslash itself escaped
      at[1] = '\\';
      at[2] = 'x';
      at += 3;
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

}  // namespace cubic::detail
