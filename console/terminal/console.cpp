// The Console: its output items, the coefficient line, and the keys at the question.

#include "console/terminal/console.hpp"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "console/terminal/line_editor.hpp"
#include "console/terminal/number_format.hpp"
#include "console/terminal/printable.hpp"
#include "console/terminal/signals.hpp"
#include "console/terminal/terminal_modes.hpp"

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

}  // namespace

Console::Console(int input_fd, int output_fd)
    : input_is_terminal_(isatty(input_fd) == 1),
      screen_(output_fd, isatty(output_fd) == 1),
      output_(screen_),
      input_(input_fd, output_) {
  line_.reserve(detail::MAX_LINE_LENGTH + 1);  // the longest line kept: never grown afterwards
  detail::install_handlers_once();
  detail::watch_screen(screen_);
  if (input_is_terminal_) {
    detail::save_terminal_settings(input_fd);
  }
  // The settings are saved before the editor starts, so that they are the ones the program found.
  // Without a terminal to draw on, the editor would show the typed line to a file or a pipe
  // instead of the person: then the terminal's own line mode reads the line, as it always has.
  if (input_is_terminal_ && screen_.is_terminal()) {
    editor_ = std::make_unique<detail::LineEditor>(input_, input_fd, output_fd);
    detail::keep_terminal_quiet();
    detail::enter_mode_between_reads();
  }
}

Console::~Console() {
  flush();
  detail::forget_screen(screen_);
}

// ---- Output items -------------------------------------------------------------------------------

void Console::write_number(Real value, Separator separator) {
  char text[detail::NUMBER_TEXT_ROOM];
  const std::size_t length = detail::format_number(value, text);
  write_text(std::string_view(text, length), separator);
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

std::string read_number_line(std::string_view line, std::span<Number> numbers) {
  if (line.size() > detail::MAX_LINE_LENGTH) {
    return detail::line_too_long_text(detail::MAX_LINE_LENGTH);
  }
  return parse_numbers(line, numbers);
}

void Console::take_numbers(std::string_view prompt, std::span<Number> numbers) {
  if (key_line_open_) {
    skip_after_key();
  }
  key_line_open_ = false;

  std::string& line = line_;
  for (;;) {
    detail::LineEnd ending = detail::LineEnd::Nothing;
    if (editor_ && editor_->usable()) {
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
    const std::string problem = read_number_line(line, numbers);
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
  key_line_open_ = byte >= 0 && byte != '\n';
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
// pipe that is the rest of the line ("yes" answers with its y). At a terminal it is the line end
// that came with the key, as when "y" and Enter are pasted; any other key typed ahead is meant
// for the prompt and shown there.
void Console::skip_after_key() {
  if (!input_is_terminal_) {
    input_.skip_rest_of_line();
  } else if (!input_.take_waiting('\n') && input_.take_waiting('\r')) {
    input_.take_waiting('\n');
  }
}

void Console::end_program() {
  if (key_line_open_ && input_is_terminal_) {
    skip_after_key();  // the line end after "n" is not a command for the shell
  }
  if (column_ != 0) {
    apply_separator(Separator::EndLine);
  }
  flush();
  detail::restore_found_settings();
  std::exit(EXIT_SUCCESS);
}

}  // namespace cubic
