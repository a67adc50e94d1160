// The decoder of keys: single bytes and the sequences of the keys that send several.

#include "console/keys.hpp"

#include <string_view>

namespace cubic::detail {

namespace {

constexpr char ESCAPE = '\x1b';

// The keys that move, by the letter that ends their sequence (CSI or SS3, bare or as
// "ESC [ 1 ; m letter" with a modifier m), and what they do with Ctrl or Alt.
struct LetterKey {
  char letter;
  Action action;
  Action by_word;
};
constexpr LetterKey LETTER_KEYS[] = {
    {'A', Action::Earlier, Action::Earlier}, {'B', Action::Later, Action::Later},
    {'C', Action::Right, Action::WordRight}, {'D', Action::Left, Action::WordLeft},
    {'H', Action::Home, Action::Home},       {'F', Action::End, Action::End},
};

// The keys sent as "ESC [ n ~" or "ESC [ n ; m ~" that have an action: Home, Delete and End in
// the VT220's numbering and Home and End in rxvt's. Insert, PageUp, PageDown and the function
// keys, in these forms as in the others, are sequences that do nothing.
struct TildeKey {
  std::string_view number;
  Action action;
};
constexpr TildeKey TILDE_KEYS[] = {
    {"1", Action::Home}, {"3", Action::EraseAt}, {"4", Action::End},
    {"7", Action::Home}, {"8", Action::End},
};

// Whether `text` is ";m" with one of the modifiers as xterm numbers them: 2 Shift, 3 Alt, 4
// Shift-Alt, 5 Ctrl, 6 Ctrl-Shift, 7 Ctrl-Alt, 8 Ctrl-Alt-Shift. Gives the modifier, or 0.
int modifier_of(std::string_view text) {
  if (text.size() == 2 && text[0] == ';' && text[1] >= '2' && text[1] <= '8') {
    return text[1] - '0';
  }
  return 0;
}

// The action of a whole sequence, given without its ESC (or the two of Alt): "[" or "O", the
// parameters, and the final byte.
Action sequence_action(std::string_view body, bool alt) {
  const char kind = body.front();
  const char last = body.back();
  const std::string_view parameters = body.substr(1, body.size() - 2);
  for (const LetterKey& key : LETTER_KEYS) {
    if (last != key.letter) {
      continue;
    }
    if (parameters.empty()) {
      return alt ? key.by_word : key.action;
    }
    // Shift alone moves by characters, the other modifiers by words.
    const int modifier =
        kind == '[' && parameters.starts_with('1') ? modifier_of(parameters.substr(1)) : 0;
    if (modifier == 0) {
      return Action::Nothing;
    }
    return modifier == 2 ? key.action : key.by_word;
  }
  if (kind == '[' && last == '~') {
    const std::size_t semicolon = parameters.find(';');
    const std::string_view number = parameters.substr(0, semicolon);
    if (semicolon != std::string_view::npos && modifier_of(parameters.substr(semicolon)) == 0) {
      return Action::Nothing;
    }
    for (const TildeKey& key : TILDE_KEYS) {
      if (number == key.number) {
        return key.action;
      }
    }
  }
  return Action::Nothing;
}

// The keys of one byte with an action of their own: the control keys of the editor.
Action control_action(char byte) {
  switch (byte) {
    case '\x01':
      return Action::Home;
    case '\x02':
      return Action::Left;
    case '\x05':
      return Action::End;
    case '\x06':
      return Action::Right;
    case '\x08':  // Backspace as some terminals send it
    case '\x7f':
      return Action::EraseBefore;
    case '\x0b':
      return Action::EraseToEnd;
    case '\x0c':
      return Action::ClearScreen;
    case '\n':
    case '\r':
      return Action::Enter;
    case '\x14':
      return Action::Swap;
    case '\x15':
      return Action::EraseToStart;
    case '\x17':
      return Action::EraseWordBefore;
    default:
      return Action::Type;
  }
}

}  // namespace

Key KeyDecoder::take_key() {
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::plain(char byte, bool alt) {
  Action action = control_action(byte);
  if (end_of_file_ >= 0 && static_cast<unsigned char>(byte) == end_of_file_) {
    action = Action::EndOfInput;
  } else if (alt && byte == 'b') {
    action = Action::WordLeft;
  } else if (alt && byte == 'f') {
    action = Action::WordRight;
  }
  keys_.push_back({action, byte, alt});
}

void KeyDecoder::feed(char byte) {
  if (held_.empty()) {
    if (byte == ESCAPE) {
      held_ = byte;
    } else {
      plain(byte, false);
    }
    return;
  }
  held_ += byte;
  const std::size_t start = held_.starts_with("\x1b\x1b") ? 2 : 1;  // behind the ESC of Alt
  if (held_.size() <= start) {
    return;  // ESC, or ESC ESC: what follows decides
  }
  if (start == 2 && held_[2] == ESCAPE) {
    keys_.push_back({});  // three ESCs: the first is Esc on its own
    held_.erase(0, 1);
    return;
  }
  const char kind = held_[start];
  const std::string_view rest = std::string_view(held_).substr(start + 1);
  if (kind != '[' && kind != 'O') {
    sequence_ended(false);  // ESC and a key that sends no sequence: Alt with it, or Esc and it
    return;
  }
  if (rest.empty() || (kind == '[' && rest == "[")) {
    return;
  }
  const char last = rest.back();
  if (kind == '[' && rest.size() == 2 && rest.front() == '[') {
    sequence_ended(true);  // the Linux console's function keys
  } else if (last >= 0x40 && last <= 0x7e) {
    sequence_ended(true);
  } else if (held_.size() < MAX_SEQUENCE &&
             (kind == '[' ? last >= 0x20 && last <= 0x3f : last >= 0x30 && last <= 0x3f)) {
    return;  // parameters and intermediates
  } else {
    sequence_ended(false);
  }
}

void KeyDecoder::sequence_ended(bool whole) {
  const std::string bytes = std::move(held_);
  held_.clear();
  const bool alt = bytes.starts_with("\x1b\x1b");
  const std::size_t start = alt ? 2 : 1;
  if (whole) {
    keys_.push_back({sequence_action(std::string_view(bytes).substr(start), alt), 0, false});
    return;
  }
  // No key's sequence: a first ESC of two is Esc on its own, the last one Alt with the byte
  // behind it, and the bytes after that are keys as they came.
  if (alt) {
    keys_.push_back({});
  }
  plain(bytes[start], true);
  for (const char byte : std::string_view(bytes).substr(start + 1)) {
    feed(byte);
  }
}

void KeyDecoder::finish() {
  if (!held_.empty()) {
    held_.clear();
    keys_.push_back({});
  }
}

}  // namespace cubic::detail
