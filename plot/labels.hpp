// The two lines of labels under the frame.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "plot/plot.hpp"

namespace cubic::plot::detail {

// A line of labels under the frame: each label whole, with a space between any two.
class LabelLine {
 public:
  explicit LabelLine(int columns) : width_(static_cast<std::size_t>(columns)) {
    std::memset(text_, ' ', width_);
  }

  // Places `label` from column `start` when it fits there whole with a space on either side;
  // false when it does not.
  bool place(int start, std::string_view label);
  // Whether `label` already stands on this line, whole, over `column`.
  bool shows(std::string_view label, int column) const;
  int width() const { return static_cast<int>(width_); }
  std::string_view text() const { return {text_, width_}; }

 private:
  // In place rather than on the heap: two lines for every picture of a run.
  char text_[MAXIMUM_SIZE.columns];
  std::size_t width_;
};

// A root's label as a line of labels shows it: without its leading and trailing spaces, any byte
// outside the printable ASCII range as '?'.
std::string printable_label(std::string_view label);

// A root's label under its mark's column: centred on it, else beginning or ending there, on the
// first line of labels and then on the second; left out when none of these is free.
void place_root_label(LabelLine (&lines)[2], int column, const std::string& label);

}  // namespace cubic::plot::detail
