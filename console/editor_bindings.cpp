// What the line editor gives libedit to do: one command for each action of the keys that the
// manual lists, and one that types a character. No other byte reaches libedit.

#include <histedit.h>

#include <algorithm>
#include <string>

#include "console/line_editor.hpp"

namespace cubic::detail {

namespace {

constexpr const char* TYPE = "cubic-type";
constexpr const char* NOTHING = "cubic-nothing";

// libedit's function for each action; Type is the program's own.
struct Binding {
  Action action;
  const char* function;
};
constexpr Binding BINDINGS[] = {
    {Action::Type, TYPE},
    {Action::Left, "ed-prev-char"},
    {Action::Right, "ed-next-char"},
    {Action::WordLeft, "ed-prev-word"},
    {Action::WordRight, "em-next-word"},
    {Action::Home, "ed-move-to-beg"},
    {Action::End, "ed-move-to-end"},
    {Action::EraseBefore, "ed-delete-prev-char"},
    {Action::EraseAt, "ed-delete-next-char"},
    {Action::EraseWordBefore, "ed-delete-prev-word"},
    {Action::EraseToStart, "vi-kill-line-prev"},
    {Action::EraseToEnd, "ed-kill-line"},
    {Action::Swap, "ed-transpose-chars"},
    {Action::Earlier, "ed-prev-history"},
    {Action::Later, "ed-next-history"},
    {Action::ClearScreen, "ed-clear-screen"},
    {Action::Enter, "ed-newline"},
    {Action::EndOfInput, "ed-end-of-file"},
};

// A key as libedit's bind reads it: in octal, so that no byte is taken as a caret or an escape.
std::string key_text(unsigned byte) {
  std::string text = "\\";
  for (int shift = 6; shift >= 0; shift -= 3) {
    text += static_cast<char>('0' + ((byte >> shift) & 7));
  }
  return text;
}

}  // namespace

// The commands are bytes below ESC, one for each action, which libedit is given in place of the
// keys; the other control bytes are bound to nothing, so that none reaches libedit's own commands
// (its command line, its search, its macros) even if it were given one.
wchar_t LineEditor::command_of(Action action) {
  return static_cast<wchar_t>(1 + static_cast<int>(action));
}

// The characters that are no control character (C0, DEL or C1) are typed by libedit's own insert,
// to which their bytes in libedit's table are bound (a wide character beyond that table's 256
// entries is inserted by libedit in any case); control characters by type_character, since their
// bytes in that table stand for the commands.
bool LineEditor::shown_as_itself(wchar_t character) {
  return character >= 0x20 && character != 0x7f && (character < 0x80 || character >= 0xa0);
}

// Every byte of libedit's table is bound: the printable ones to its insert, the commands to their
// actions, and the rest to nothing.
void LineEditor::bind_actions() {
  el_set(editor_, EL_ADDFN, TYPE, "Types a character", &LineEditor::type_character);
  el_set(editor_, EL_ADDFN, NOTHING, "Does nothing", &LineEditor::do_nothing);
  for (unsigned byte = 1; byte <= 0xff; ++byte) {
    const bool itself = shown_as_itself(static_cast<wchar_t>(byte));
    el_set(editor_, EL_BIND, key_text(byte).c_str(), itself ? "ed-insert" : NOTHING, nullptr);
  }
  for (const Binding& binding : BINDINGS) {
    const unsigned command = static_cast<unsigned>(command_of(binding.action));
    el_set(editor_, EL_BIND, key_text(command).c_str(), binding.function, nullptr);
  }
}

unsigned char LineEditor::do_nothing(EditLine*, int) {
  return CC_NORM;
}

// A character that does not fit is not typed, with a bell (libedit's answer to CC_ERROR).
unsigned char LineEditor::type_character(EditLine* editor, int) {
  const LineEditor& self = of(editor);
  if (self.is_full(self.typing_)) {
    return CC_ERROR;
  }
  const wchar_t text[] = {self.typing_, L'\0'};
  el_winsertstr(editor, text);
  return CC_REFRESH;
}

// Whether `character` would make the line hold more characters than the longest line the
// program takes and one more, or take more cells than that: the window holds that much (see
// usable), never a taller line, and a line that long is refused whatever follows, as it is piped
// in. A tab counts as the most it can take.
bool LineEditor::is_full(wchar_t character) const {
  const LineInfoW* line = el_wline(editor_);
  if (static_cast<std::size_t>(line->lastchar - line->buffer) > MAX_LINE_LENGTH) {
    return true;
  }
  std::size_t cells = cells_of(character, 0);
  for (const wchar_t* c = line->buffer; c < line->lastchar; ++c) {
    cells += cells_of(*c, 0);
  }
  return cells > MAX_LINE_LENGTH + 1;
}

}  // namespace cubic::detail
