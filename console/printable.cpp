// The echo of a typed line: control characters and bytes that are not text shown as visible marks.

#include "console/printable.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace cubic::detail {

namespace {

// The characters that set the direction of the text around them (embeddings, overrides, isolates
// and their ends): shown as themselves they reorder what the line shows, so that the screen no
// longer reads as the bytes typed. The locale may call them printable.
bool is_direction_control(wchar_t character) {
  const auto code = static_cast<std::uint32_t>(character);
  return (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string printable(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t at = 0; at < line.size(); ++at) {
    auto byte = static_cast<unsigned char>(line[at]);
    // A character of several bytes in the locale (UTF-8's, say) that can be shown, and leaves
    // the order of the rest alone, goes out as it is; there are none in the C locale.
    if (byte >= 0x80 && MB_CUR_MAX > 1) {
      std::mbstate_t state{};
      wchar_t character = 0;
      const std::size_t used = std::mbrtowc(&character, line.data() + at, line.size() - at, &state);
      if (used != 0 && used <= line.size() - at && std::iswprint(static_cast<wint_t>(character)) &&
          !is_direction_control(character)) {
        out.append(line.substr(at, used));
        at += used - 1;
        continue;
      }
    }
    if (byte >= 0x80) {
      out += "M-";
      byte &= 0x7f;
    }
    if (byte < 0x20 || byte == 0x7f) {
      out += '^';
      out += static_cast<char>(byte ^ 0x40);
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

namespace {

bool is_printable_byte(char c) {
  return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
}

constexpr std::uint64_t EACH_BYTE = 0x0101010101010101;
constexpr std::uint64_t TOP_BITS = EACH_BYTE * 0x80;

// The top bit of each byte of `word` that is printable: its own top bit is clear, its low seven
// bits reach 0x20 (+0x60 carries into the top bit) and are not 0x7f (+0x01 does not carry). The
// sums stay within their bytes.
std::uint64_t printable_bytes(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  const std::uint64_t low = word & ~TOP_BITS;
  return (low + EACH_BYTE * 0x60) & ~(low + EACH_BYTE * 0x01) & ~word & TOP_BITS;
}

}  // namespace

// Eight bytes a step, the last eight of the line taken whole (overlapping the step before), and
// no test until the end: a loop that stopped at the first unprintable byte would mispredict its
// end on lines of every length.
bool is_printable(std::string_view line) {
  const std::size_t size = line.size();
  if (size < sizeof(std::uint64_t)) {
    bool all = true;
    for (const char c : line) {
      all = all && is_printable_byte(c);
    }
    return all;
  }
  std::uint64_t all = TOP_BITS;
  for (std::size_t at = 0; at + 8 <= size; at += 8) {
    all &= printable_bytes(line.data() + at);
  }
  all &= printable_bytes(line.data() + size - 8);
  return all == TOP_BITS;
}

}  // namespace cubic::detail
