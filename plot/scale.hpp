// The range of one axis: ends that are short decimals, and their texts.
#pragma once

#include <optional>
#include <string>

namespace cubic::plot::detail {

// The longest text of a range's end, so that both ends of the x axis fit side by side, with a
// space between, in the narrowest picture (20 columns).
inline constexpr std::size_t LABEL_ROOM = 9;

struct Scale {
  double low;
  double high;
  std::string low_text;  // the decimals that `low` and `high` are the doubles nearest to
  std::string high_text;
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
