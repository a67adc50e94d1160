// Keys as a terminal sends them: one byte, or a sequence that starts with ESC. The question and
// the line editor read keys through the same decoder, so that a key means one thing at both.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace cubic::detail {

// What a key does at the editing prompt; the question answers only a plain Type key.
enum class Action : unsigned char {
  Type,     // its byte stays in the line as typed
  Nothing,  // a key that sends a sequence and has no action here, or Esc itself
  Left,
  Right,
  WordLeft,
  WordRight,
  Home,
  End,
  EraseBefore,
  EraseAt,
  EraseWordBefore,
  EraseToStart,
  EraseToEnd,
  Swap,
  Earlier,
  Later,
  ClearScreen,
  Enter,
  EndOfInput,  // the terminal's end-of-file character (Ctrl-D)
};

struct Key {
  Action action = Action::Nothing;
  // For Type: the byte typed. With `alt`, the key came behind an ESC (Alt, or Esc pressed before
  // it): at the prompt the ESC does nothing and the key does what it does alone (Alt-B and Alt-F
  // aside), and at the question it answers nothing.
  char byte = 0;
  bool alt = false;
};

// Turns bytes into keys, holding the bytes of a sequence until it is whole: ESC [ with parameters
// and a final byte (ESC [ [ and a letter on the Linux console), ESC O with a final byte, each
// perhaps behind a further ESC for Alt, as rxvt sends Alt with a key that sends a sequence. Bytes
// that turn out to be no sequence are keys of their own, the ESC before them Alt.
class KeyDecoder {
 public:
  // `end_of_file` is the terminal's end-of-file character, or -1 when it has none.
  explicit KeyDecoder(int end_of_file) : end_of_file_(end_of_file) {}

  void feed(char byte);
  // No further byte of a held sequence is coming: what is held is a key that does nothing.
  void finish();
  // Whether a sequence is held, waiting for its next byte.
  bool holding() const { return !held_.empty(); }

  bool has_key() const { return !keys_.empty(); }
  Key take_key();

 private:
  // Longer than any key's sequence: what is held that long is no key's.
  static constexpr std::size_t MAX_SEQUENCE = 32;

  void plain(char byte, bool alt);
  void sequence_ended(bool whole);

  int end_of_file_;
  std::string held_;
  std::deque<Key> keys_;
};

}  // namespace cubic::detail
