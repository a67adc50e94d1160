// The range of one axis: ends that are short decimals, and their texts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

namespace cubic::plot::detail {

// The longest text of a range's end, so that both ends of the x axis fit side by side, with a
// space between, in the narrowest picture (20 columns).
inline constexpr std::size_t LABEL_ROOM = 9;

// The text of a range's end, held in place: a picture sets two ranges, whose short texts would
// otherwise each be a string's copy on the way.
class ScaleText {
 public:
  constexpr ScaleText() = default;
  constexpr ScaleText(std::string_view text) : size_(std::min(text.size(), LABEL_ROOM)) {
    std::copy_n(text.begin(), size_, bytes_);
  }
  // The first `size` of `bytes`, all of whose room is copied: a copy of fixed length is a few
  // stores in place, where one of the text's own length would be a call.
  void assign(const char (&bytes)[LABEL_ROOM], std::size_t size) {
    std::memcpy(bytes_, bytes, LABEL_ROOM);
    size_ = std::min(size, LABEL_ROOM);
  }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {bytes_, size_}; }
  operator std::string_view() const { return view(); }

 private:
  char bytes_[LABEL_ROOM]{};
  std::size_t size_ = 0;
};

struct Scale {
  double low;
  double high;
  ScaleText low_text;  // the decimals that `low` and `high` are the doubles nearest to
  ScaleText high_text;
};

// The narrowest range with ends on a multiple of one step of 1, 2 or 5 times a power of ten, the
// step at least a tenth of high - low, that holds [low, high] and whose ends' texts fit in
// LABEL_ROOM: both in fixed notation (0.0002, -1500) below 10^7, else both in scientific notation
// (2e-04, 1.5e+09). Nothing when low < high fails or no such range is finite.
std::optional<Scale> rounded_scale(double low, double high);
// The same range set in `scale`, reusing the room of its texts; false, leaving `scale` as it was,
// when there is none.
bool rounded_scale(double low, double high, Scale& scale);

}  // namespace cubic::plot::detail
