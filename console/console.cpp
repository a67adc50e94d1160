// The Console: its output items, the coefficient line, and the keys at the question.

#include "console/console.hpp"

#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <new>

#include "console/line_editor.hpp"
#include "console/printable.hpp"
#include "console/signals.hpp"
#include "console/terminal_modes.hpp"
#include "numbers/number_format.hpp"

namespace cubic {

namespace {

constexpr int ESCAPE = '\x1b';

// Takes the rest of the sequence that a key sends after its ESC, as far as it has arrived: ESC [
// with parameters and a final byte (ESC [ [ and a letter on the Linux console), ESC O with a
// final byte, or ESC and one more key, as Alt sends it.
void skip_escape_sequence(detail::Input& input) {
  int byte = input.next_waiting_byte();
  if (byte == '[') {
    byte = input.next_waiting_byte();
    if (byte == '[') {
      input.next_waiting_byte();
      return;
    }
    while (byte >= 0x20 && byte <= 0x3f) {  // parameters and intermediates; the final ends it
      byte = input.next_waiting_byte();
    }
  } else if (byte == 'O') {
    do {
      byte = input.next_waiting_byte();
    } while (byte >= 0x30 && byte <= 0x3f);
  } else if (byte == ESCAPE) {
    skip_escape_sequence(input);  // Alt with a key that sends a sequence itself
  }
}

// Memory that cannot be had, wherever it is asked for, ends the program with a line that says so
// and the terminal as it was found. Set before any Console takes its blocks.
[[maybe_unused]] const std::new_handler PREVIOUS_NEW_HANDLER =
    std::set_new_handler(detail::fail_memory);

// Readies the handlers and, when the input is a terminal, the terminal, each step on the one
// before: the handlers that put the terminal back are in place before anything of it is saved or
// changed; its settings are saved before the editor starts, so that they are the ones the program
// found; and it is kept quiet between reads only once the editor has started from them. The
// editor, given when both descriptors are a terminal, is what this returns: without a terminal to
// draw on, it would show the typed line to a file or a pipe instead of the person, and then the
// terminal's own line mode reads the line, as it always has.
std::unique_ptr<detail::LineEditor> take_terminal(bool input_is_terminal, detail::Input& input,
                                                  const detail::ScreenLine& screen) {
  // Characters as the environment's locale has them (which bytes make a character, which can be
  // shown), for the editor and the echo; numbers are read the same in every locale.
  std::setlocale(LC_CTYPE, "");
  detail::install_handlers_once();
  detail::watch_screen(screen);
  if (!input_is_terminal) {
    return nullptr;
  }
  detail::save_terminal_settings(input.fd());
  if (!screen.is_terminal()) {
    return nullptr;
  }
  auto editor = std::make_unique<detail::LineEditor>(input, input.fd(), screen.fd());
  detail::keep_terminal_quiet();
  detail::enter_mode_between_reads();
  return editor;
}

}  // namespace

Console::Console(int input_fd, int output_fd)
    : input_is_terminal_(isatty(input_fd) == 1),
      screen_(output_fd, isatty(output_fd) == 1),
      output_(screen_),
      input_(input_fd, output_),
      editor_(take_terminal(input_is_terminal_, input_, screen_)) {
  line_.reserve(detail::MAX_LINE_LENGTH + 1);  // the longest line kept: never grown afterwards
}

// Readied as for the dialogue with an input that is no terminal: nothing of the terminal is saved
// or changed, and the handlers and the locale are the dialogue's, so that a failed write, SIGPIPE
// included, ends the program as it does there, and a refused line is named as the echo shows it.
Console::Console(int input_fd, int output_fd, ReportsOnly)
    : input_is_terminal_(false),
      screen_(output_fd, isatty(output_fd) == 1),
      output_(screen_),
      input_(input_fd, output_),
      editor_(take_terminal(input_is_terminal_, input_, screen_)) {}

Console::~Console() {
  flush();
  detail::forget_screen(screen_);
}

// ---- Output items -------------------------------------------------------------------------------

// Made in place in the output block: the formatter writes fixed-size pieces, so no copy of a
// varying size follows (a copy whose size is known only at run time is a call of the C library).
void Console::write_number(const PrintedNumber& value, Separator separator) {
  if (!value.is_short()) {
    write_text(format_printed(value), separator);  // many digits: rare, and long beside a copy
    return;
  }
  const std::size_t column = column_;
  std::size_t length = 0;
  output_.put_made(detail::NUMBER_TEXT_ROOM, [&](char* at) {
    length = detail::format_short(value, at);
    return length;
  });
  end_item(column + length, separator);
}

void Console::flush() {
  output_.flush();
}

// ---- The coefficient line -----------------------------------------------------------------------

void Console::echo_line(std::string_view line) {
  const bool cut = line.size() > detail::MAX_LINE_LENGTH;
  const std::string_view shown = cut ? line.substr(0, detail::MAX_LINE_LENGTH) : line;
  // Most lines are printable already and go out as they are.
  const Separator after = cut ? Separator::Adjacent : Separator::EndLine;
  if (detail::is_printable(shown)) {
    write_text(shown, after);
  } else {
    write_text(detail::printable(shown), after);
  }
  if (cut) {
    write_text("...", Separator::EndLine);
  }
}

std::string read_number_line(std::string_view line, std::span<Number> numbers, NumberRange range) {
  if (line.size() > detail::MAX_LINE_LENGTH) {
    return detail::line_too_long_text(detail::MAX_LINE_LENGTH);
  }
  return parse_numbers(line, numbers, range);
}

bool Console::read_line(std::string& line) {
  return input_.take_line(line) != detail::LineEnd::Nothing;
}

std::string shown_line(std::string_view line) {
  const bool cut = line.size() > detail::MAX_LINE_LENGTH;
  std::string shown = detail::printable(cut ? line.substr(0, detail::MAX_LINE_LENGTH) : line);
  if (cut) {
    shown += "...";
  }
  return shown;
}

void Console::take_numbers(std::string_view prompt, std::span<Number> numbers, NumberRange range) {
  if (key_line_open_) {
    skip_after_key();
  }
  key_line_open_ = false;

  std::string& line = line_;
  for (;;) {
    detail::LineEnd ending = detail::LineEnd::Nothing;
    if (editor_ && editor_->usable(prompt.size())) {
      ending = edit_line(prompt, line);
    } else {
      write_text(prompt, Separator::Adjacent);
      ending = take_line(line);
    }
    if (ending == detail::LineEnd::Nothing) {
      end_program();
    }
    if (!input_is_terminal_) {
      echo_line(line);
    } else if (ending == detail::LineEnd::Newline) {
      column_ = 0;  // the echo of Enter (the terminal's or the editor's) ended the line
    } else {
      apply_separator(Separator::EndLine);  // ended by Ctrl-D, which the terminal does not echo
    }
    const std::string problem = read_number_line(line, numbers, range);
    if (problem.empty()) {
      return;
    }
    write_text(problem, Separator::EndLine);
  }
}

// Without the editor, a terminal's own line mode assembles and shows the line, whatever mode the
// terminal was found in: a program before may have left it reading single bytes, even without
// waiting for them.
detail::LineEnd Console::take_line(std::string& line) {
  if (!input_is_terminal_) {
    return input_.take_line(line);
  }
  flush();
  // From the settings found: between reads the terminal may rest in key mode (see
  // enter_mode_between_reads).
  detail::restore_found_settings();
  detail::enter_line_mode();
  const detail::LineEnd ending = input_.take_line(line);
  detail::enter_mode_between_reads();
  return ending;
}

// The editor draws the prompt itself, so that it can redraw it with the line; what the Console
// gathered before goes out first, and the prompt counts as written for the output position.
detail::LineEnd Console::edit_line(std::string_view prompt, std::string& line) {
  flush();
  column_ += prompt.size();
  screen_.editor_draws(prompt);
  const detail::LineEnd ending = editor_->read(prompt, line);
  // The editor leaves the terminal in a line mode of its own making.
  detail::enter_mode_between_reads();
  if (ending == detail::LineEnd::Newline) {
    screen_.editor_ended_line();
    editor_->remember(line);
  }
  return ending;
}

// ---- Keys and the end ---------------------------------------------------------------------------

std::string Console::read_key() {
  int byte = -1;
  if (input_is_terminal_ && !input_.has_bytes() && !input_.ended()) {
    // The question goes out before the terminal changes mode, so that by the time keys are read
    // one at a time the screen, and what a signal handler knows of it, is complete. After `fg`
    // the shell's lines stand below it: the line as the screen last showed it is written again on
    // a line of its own (copied first, as writing it out changes the record).
    detail::take_continued();
    flush();
    detail::enter_key_mode();
    for (detail::Wait waited;
         (waited = detail::wait_for_input(input_.fd())) != detail::Wait::Input;) {
      if (waited == detail::Wait::Continued && editor_) {
        const std::string question(screen_.text());
        output_.put(detail::fresh_line(input_.fd()));
        output_.put(question);
        flush();
      }
    }
    byte = read_terminal_key();
    detail::enter_mode_between_reads();
  } else if (input_is_terminal_) {
    byte = read_terminal_key();
  } else {
    byte = input_.next_byte();
  }
  key_line_open_ = byte >= 0 && byte != '\n' && byte != '\r';
  answer_key_ = byte;
  if (byte < 0) {
    end_program();
  }
  return std::string(1, static_cast<char>(byte));
}

// One key from the terminal, of which only its own bytes are read: keys typed ahead stay for the
// prompt. A key that sends a sequence gives its ESC, which answers nothing.
int Console::read_terminal_key() {
  const int byte = input_.next_byte();
  if (byte == ESCAPE) {
    skip_escape_sequence(input_);
  }
  // Ctrl-D at the question ends the input as it does at the prompt; with the end-of-file
  // character switched off (_POSIX_VDISABLE), no key does.
  const cc_t end_key = detail::saved_terminal_settings().c_cc[VEOF];
  if (end_key != _POSIX_VDISABLE && byte == end_key) {
    return -1;
  }
  return byte;
}

// What follows the key that answered the question on its line is not a coefficient line. From a
// pipe that is the rest of the line ("yes" answers with its y). At a terminal it is what came
// right behind the key as part of the answer: the rest of "yes" after a y, in either case, and
// the line end (CR, LF or CR LF), as when "yes" and Enter are typed or "y" and a line end pasted.
// Any other key typed ahead is meant for the prompt and shown there.
void Console::skip_after_key() {
  if (!input_is_terminal_) {
    input_.skip_rest_of_line();
    return;
  }
  if (answer_key_ == 'y' || answer_key_ == 'Y') {
    for (const char letter : std::string_view("es")) {
      if (!input_.take_waiting(letter) &&
          !input_.take_waiting(static_cast<char>(letter - 'a' + 'A'))) {
        break;
      }
    }
  }
  if (!input_.take_waiting('\n') && input_.take_waiting('\r')) {
    input_.take_waiting('\n');
  }
}

void Console::end_program() {
  // At a terminal nothing after the answer key is read: like any program that answers on one key,
  // this one leaves what was typed behind it to the shell.
  if (column_ != 0) {
    apply_separator(Separator::EndLine);
  }
  flush();
  detail::restore_found_settings();
  std::exit(EXIT_SUCCESS);
}

}  // namespace cubic
