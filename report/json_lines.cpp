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
#include <string>
#include <string_view>

#include "report/json_string.hpp"
#include "report/report.hpp"

namespace cubic {

namespace {

// The line is written through a cursor into room made beforehand for the longest text it can
// take, so that no piece tests for room of its own; a piece may even write beyond its end, into
// the room of the pieces behind it, which write over it.
template <std::size_t N>
char* put(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

// The digits of a word that holds the first in its lowest byte, stored in their order on every
// machine.
void store_digits(char* at, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  std::memcpy(at, &word, 8);
}

// The input's string, cut where the reader stops reading, with "..." behind.
std::size_t input_room(std::string_view input) {
  return detail::json_string_room(std::min(input.size(), detail::MAX_LINE_LENGTH)) + 3;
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

// The value's text as the text report prints it, its sign's position first. The Real of the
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
  console_.write_lines_made(room + 1, [&](char* at) {
    char* const end = write(at);
    *end = '\n';
    return static_cast<std::size_t>(end + 1 - at);
  });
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
    store_digits(at, line_word_);
    at += line_size_;
  } else {
    at = std::to_chars(at, at + 24, line).ptr;
  }
  at = put(at, ",\"input\":");
  if (input.size() > detail::MAX_LINE_LENGTH) {
    // A line cut where the reader stops reading, with "..." behind, as a refusal names it.
    return put(detail::put_json_string(at, input.substr(0, detail::MAX_LINE_LENGTH)) - 1, "...\"");
  }
  return detail::put_json_string(at, input);
}

void JsonLines::write_refusal(long line, std::string_view input, std::string_view refusal) {
  write_line(PIECES_ROOM + input_room(input) + detail::json_string_room(refusal.size()),
             [&](char* at) {
               at = put_start(at, line, input);
               at = put(at, ",\"error\":");
               at = detail::put_json_string(at, refusal);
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
