// The line editor's keys: read from the terminal, decoded, and given to libedit as the actions
// and characters they stand for; and the line it gives back as the bytes typed.

#include "console/line_editor.hpp"

#include <histedit.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "console/signals.hpp"

namespace cubic::detail {

namespace {

winsize window_of(int fd) {
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) != 0) {
    window = {};
  }
  return window;
}

// What next_byte gives when there is no byte: the input has ended, or its read failed.
constexpr int INPUT_ENDED = -1;
constexpr int INPUT_FAILED = -2;

}  // namespace

LineEditor::LineEditor(Input& input, int input_fd, int output_fd, int end_of_file)
    : keys_(input), input_fd_(input_fd), output_fd_(output_fd), decoder_(end_of_file) {}

LineEditor& LineEditor::of(EditLine* editor) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  return *static_cast<LineEditor*>(data);
}

bool LineEditor::usable(std::size_t prompt_size) {
  const winsize window = window_of(input_fd_);
  if (window.ws_col > MAX_COLUMNS || window.ws_row > MAX_ROWS) {
    return false;
  }
  // A window of known size must hold the prompt and the longest line the program takes, and one
  // character more: libedit cannot show a line taller than the window (nor any line in a single
  // column) rightly.
  const std::size_t cells = std::size_t{window.ws_col} * window.ws_row;
  if (cells != 0 && cells < prompt_size + MAX_LINE_LENGTH + 2) {
    return false;
  }
  if (!started_) {
    started_ = true;
    ready_ = start_with_room();
  }
  return ready_;
}

LineEnd LineEditor::read(std::string_view prompt, std::string& line, bool after_yes) {
  prompt_.assign(prompt);
  answer_rest_ = after_yes ? AnswerRest::E : AnswerRest::None;
  enter_ = 0;
  take_continued();  // a stop before the prompt is drawn needs no second drawing
  int count = 0;
  const wchar_t* typed = el_wgets(editor_, &count);
  line.clear();
  if (typed == nullptr || count <= 0) {
    return LineEnd::Nothing;
  }
  std::wstring_view text(typed, static_cast<std::size_t>(count));
  const bool ended = text.ends_with(L'\n');
  if (ended) {
    text.remove_suffix(1);
    // A pasted CR LF is one line end, as it is piped in: the LF is not an empty line.
    if (enter_ == '\r') {
      keys_.take_waiting('\n');
    }
  }
  // Back to the bytes typed, each stand-in as its byte.
  std::mbstate_t state{};
  for (const wchar_t character : text) {
    if (line.size() > MAX_LINE_LENGTH) {
      break;
    }
    char bytes[MB_LEN_MAX];
    const std::size_t size = character >= BYTE_STAND_IN && character <= BYTE_STAND_IN + 0xff
                                 ? (bytes[0] = static_cast<char>(character - BYTE_STAND_IN), 1)
                                 : std::wcrtomb(bytes, character, &state);
    if (size == static_cast<std::size_t>(-1)) {
      line += '?';  // no character of the locale; not one of ours either, and never a digit
      state = {};
    } else {
      line.append(bytes, size);
    }
  }
  if (line.size() > MAX_LINE_LENGTH + 1) {
    line.resize(MAX_LINE_LENGTH + 1);
  }
  return ended ? LineEnd::Newline : LineEnd::EndOfInput;
}

void LineEditor::remember(const std::string& line) {
  if (line.find_first_not_of(" \t") == std::string::npos || line.size() > MAX_LINE_LENGTH ||
      line.find('\0') != std::string::npos) {
    return;
  }
  // A line with a byte that is no character of the locale would come back without it, and one
  // with a character of no width would come back without showing it.
  std::wstring characters(line.size() + 1, L'\0');
  const std::size_t count = std::mbstowcs(characters.data(), line.c_str(), characters.size());
  if (count == static_cast<std::size_t>(-1)) {
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!shows(characters[i])) {
      return;
    }
  }
  HistEvent event;
  history(history_, &event, H_ENTER, line.c_str());
}

char* LineEditor::prompt_of(EditLine* editor) {
  return of(editor).prompt_.data();
}

// The editor's read of one command. It waits here rather than in read, so that after `fg` and
// after a change of the window's size the prompt and the line are drawn again before the next
// key; the signal handlers only note those.
int LineEditor::read_key(EditLine* editor, wchar_t* command) {
  LineEditor& self = of(editor);
  while (self.steps_.empty()) {
    const int byte = self.next_byte();
    if (byte < 0) {
      *command = L'\0';
      return byte == INPUT_ENDED ? 0 : -1;
    }
    self.decoder_.feed(static_cast<char>(byte));
    while (self.decoder_.has_key()) {
      self.take_key(self.decoder_.take_key());
    }
  }
  const Step step = self.steps_.front();
  self.steps_.pop_front();
  *command = step.command;
  self.typing_ = step.character;
  // A character that libedit shows as itself is given as itself, so that libedit draws it as it
  // draws a typed character; the full line and the other characters go to type_character.
  if (step.command == command_of(Action::Type) && shown_as_itself(step.character) &&
      !self.is_full(step.character)) {
    *command = step.character;
  }
  return 1;
}

// Bytes the Console took from the terminal and did not use (a key typed ahead at the question)
// come first. One byte is read at a time: what follows the line end belongs to the next read of
// the Console, at the question or at the next prompt.
int LineEditor::next_byte() {
  for (;;) {
    if (keys_.has_bytes()) {
      return keys_.next_byte();
    }
    const Wait waited = wait_for_input(input_fd_);
    if (waited != Wait::Input) {
      draw_again(waited == Wait::Continued);
      continue;
    }
    char byte = 0;
    const ssize_t got = ::read(input_fd_, &byte, 1);
    if (got == 1) {
      return static_cast<unsigned char>(byte);
    }
    if (got == 0) {
      return INPUT_ENDED;
    }
    if (errno != EINTR && errno != EAGAIN) {
      return INPUT_FAILED;
    }
  }
}

void LineEditor::take_key(const Key& key) {
  if (answer_rest_ != AnswerRest::None && rest_of_answer(key)) {
    return;
  }
  if (key.action == Action::Type) {
    type_byte(key.byte);
    return;
  }
  end_character();
  switch (key.action) {
    case Action::Nothing:
      return;
    case Action::EndOfInput: {
      // Only on an empty line; elsewhere the key does nothing.
      const LineInfoW* line = el_wline(editor_);
      if (steps_.empty() && line->buffer == line->lastchar) {
        give(Action::EndOfInput);
      }
      return;
    }
    case Action::Enter:
      enter_ = key.byte;
      [[fallthrough]];
    default:
      give(key.action);
  }
}

// After a y at the question, an e, then an s (either case), and then Enter that come to the still
// empty line are the rest of "yes", typed at a person's speed: taken with the answer, they leave
// the screen as if only the y had been typed. Any other key ends the answer.
bool LineEditor::rest_of_answer(const Key& key) {
  const bool letter = key.action == Action::Type && !key.alt;
  const char lower = static_cast<char>(key.byte | 0x20);
  if (answer_rest_ == AnswerRest::E && letter && lower == 'e') {
    answer_rest_ = AnswerRest::S;
    return true;
  }
  if (answer_rest_ == AnswerRest::S && letter && lower == 's') {
    answer_rest_ = AnswerRest::Enter;
    return true;
  }
  answer_rest_ = AnswerRest::None;
  if (key.action == Action::Enter && !key.alt) {
    if (key.byte == '\r') {
      keys_.take_waiting('\n');
    }
    return true;
  }
  return false;
}

// Whether libedit shows `character` in some form. One of no width (a combining mark, a
// direction mark, a zero-width space) it draws into the cell of the next one, which hides it.
bool LineEditor::shows(wchar_t character) {
  return !(std::iswprint(static_cast<wint_t>(character)) && wcwidth(character) == 0);
}

// The bytes of a character of the locale make its wide character; a byte that is no part of one
// (any byte above 127 in the C locale, a stray or cut one in UTF-8), and a NUL, is kept as a
// stand-in that comes back as the same byte, so that the line holds every byte typed and is
// refused as it would be piped in, never taken as a number without the byte. So are the bytes of
// a character that libedit would not show, so that each shows as what it is.
void LineEditor::type_byte(char byte) {
  pending_ += byte;
  while (!pending_.empty()) {
    std::mbstate_t state{};
    wchar_t character = 0;
    const std::size_t used = std::mbrtowc(&character, pending_.data(), pending_.size(), &state);
    if (used == static_cast<std::size_t>(-2) && pending_.size() < MB_LEN_MAX) {
      return;  // the rest of the character is still to come
    }
    if (used == 0 || used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
      give(Action::Type,
           static_cast<wchar_t>(BYTE_STAND_IN + static_cast<unsigned char>(pending_[0])));
      pending_.erase(0, 1);
    } else if (!shows(character)) {
      for (std::size_t i = 0; i < used; ++i) {
        give(Action::Type,
             static_cast<wchar_t>(BYTE_STAND_IN + static_cast<unsigned char>(pending_[i])));
      }
      pending_.erase(0, used);
    } else {
      give(Action::Type, character);
      pending_.erase(0, used);
    }
  }
}

// A key that types nothing cuts short a character whose bytes were still coming.
void LineEditor::end_character() {
  for (const char byte : pending_) {
    give(Action::Type, static_cast<wchar_t>(BYTE_STAND_IN + static_cast<unsigned char>(byte)));
  }
  pending_.clear();
}

void LineEditor::give(Action action, wchar_t character) {
  steps_.push_back({command_of(action), character});
}

}  // namespace cubic::detail
