// The lines of labels under the frame: the roots' values and the x axis's ends, none over another.
#include "plot/labels.hpp"

#include <algorithm>

namespace cubic::plot::detail {

bool LabelLine::place(int start, std::string_view label) {
  const int end = start + static_cast<int>(label.size());
  if (start < 0 || end > width()) {
    return false;
  }
  for (int at = std::max(start - 1, 0); at < std::min(end + 1, width()); ++at) {
    if (text_[static_cast<std::size_t>(at)] != ' ') {
      return false;
    }
  }
  std::memcpy(text_ + start, label.data(), label.size());
  return true;
}

bool LabelLine::shows(std::string_view label, int column) const {
  const std::string_view line = text();
  // A blank column holds no label without a space of its own: the common case, told without a
  // search of the line.
  if (column >= 0 && column < width() && line[static_cast<std::size_t>(column)] == ' ' &&
      std::none_of(label.begin(), label.end(), [](char byte) { return byte == ' '; })) {
    return false;
  }
  // A label over `column` begins at most its length - 1 before it: only that stretch is searched.
  if (column < 0 || column >= width() || label.empty()) {
    return false;
  }
  const auto over = static_cast<std::size_t>(column);
  const std::size_t from = over >= label.size() ? over - label.size() + 1 : 0;
  const std::string_view stretch = line.substr(from, over - from + label.size());
  for (std::size_t found = stretch.find(label); found != std::string::npos;
       found = stretch.find(label, found + 1)) {
    const std::size_t at = from + found;
    const std::size_t end = at + label.size();
    const bool whole = (at == 0 || line[at - 1] == ' ') && (end == line.size() || line[end] == ' ');
    if (whole) {
      return true;
    }
  }
  return false;
}

std::string printable_label(std::string_view label) {
  const auto first = label.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return "";
  }
  label = label.substr(first, label.find_last_not_of(' ') - first + 1);
  std::string text(label);
  for (char& byte : text) {
    if (byte < ' ' || byte > '~') {
      byte = '?';
    }
  }
  return text;
}

void place_root_label(LabelLine (&lines)[2], int column, const std::string& label) {
  const int size = static_cast<int>(label.size());
  if (label.empty() || size > lines[0].width() || lines[0].shows(label, column) ||
      lines[1].shows(label, column)) {
    return;
  }
  const int centred = std::clamp(column - (size - 1) / 2, 0, lines[0].width() - size);
  for (LabelLine& line : lines) {
    for (const int start : {centred, column, column - size + 1}) {
      if (line.place(start, label)) {
        return;
      }
    }
  }
}

}  // namespace cubic::plot::detail
