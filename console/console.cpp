// The Console: its output items, the coefficient line, and the keys at the question.

#include "console/console.hpp"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <new>

#include "console/answer_keys.hpp"
#include "console/line_editor.hpp"
#include "console/printable.hpp"
#include "console/signals.hpp"
#include "console/terminal_modes.hpp"
#include "numbers/number_format.hpp"

namespace cubic {

namespace {

constexpr int ESCAPE = '\x1b';

// The output and screen of the Console made last, which an end for want of memory writes out.
detail::Output* g_output = nullptr;
const detail::ScreenLine* g_screen = nullptr;

// Characters as the environment's locale has them (which bytes make a character, which can be
// shown), for the editor and the echo; numbers are read the same in every locale. Taken the first
// time a line needs it, when the editor starts or a line holds a byte that is no printable ASCII:
// a run on plain lines never does, and looking the locale up (its name, its alias file, its
// tables) takes a tenth of the time of a piped run on one equation.
void take_environment_characters() {
  [[maybe_unused]] static const char* const taken = std::setlocale(LC_CTYPE, "");
}

// Memory that cannot be had, wherever it is asked for, ends the program with a line that says so
// and the terminal as it was found. Set before any Console takes its blocks.
[[maybe_unused]] const std::new_handler PREVIOUS_NEW_HANDLER =
    std::set_new_handler(fail_for_memory);

// Readies the handlers and, when the input is a terminal, the terminal, each step on the one
// before: the handlers that put the terminal back are in place before anything of it is saved or
// changed; its settings are saved before the editor starts, so that they are the ones the program
// found; and it is kept quiet between reads only once the editor has started from them. The
// editor, given when both descriptors are a terminal, is what this returns: without a terminal to
// draw on, it would show the typed line to a file or a pipe instead of the person, and then the
// terminal's own line mode reads the line, as it always has.
std::unique_ptr<detail::LineEditor> take_terminal(bool input_is_terminal, detail::Input& input,
                                                  const detail::ScreenLine& screen) {
  detail::install_handlers_once();
  detail::watch_screen(screen);
  if (!input_is_terminal) {
    return nullptr;
  }
  detail::save_terminal_settings(input.fd());
  if (!screen.is_terminal()) {
    return nullptr;
  }
  take_environment_characters();
  auto editor = std::make_unique<detail::LineEditor>(input, input.fd(), screen.fd(),
                                                     detail::end_of_file_character());
  detail::keep_terminal_quiet();
  detail::enter_mode_between_reads();
  return editor;
}

}  // namespace

// What was gathered goes out before the line on standard error, as before any other end, and the
// line it leaves unfinished on a terminal is ended so that the message starts one of its own. A
// second want of memory on the way (a write's record of the screen grows) writes nothing more.
void fail_for_memory() {
  static bool ending = false;
  if (!ending && g_output != nullptr) {
    ending = true;
    g_output->flush_unless_writing();
    if (g_screen->is_terminal() && g_screen->mid_line()) {
      [[maybe_unused]] const auto written = write(g_screen->fd(), "\n", 1);
    }
  }
  detail::fail_memory();
}

Console::Console(int input_fd, int output_fd)
    : input_is_terminal_(isatty(input_fd) == 1),
      screen_(output_fd, isatty(output_fd) == 1),
      output_(screen_),
      input_(input_fd, output_),
      editor_(take_terminal(input_is_terminal_, input_, screen_)),
      keys_(detail::end_of_file_character()) {
  line_.reserve(detail::MAX_LINE_LENGTH + 1);  // the longest line kept: never grown afterwards
  g_output = &output_;
  g_screen = &screen_;
}

// Readied as for the dialogue with an input that is no terminal: nothing of the terminal is saved
// or changed, and the handlers and the locale are the dialogue's, so that a failed write, SIGPIPE
// included, ends the program as it does there, and a refused line is named as the echo shows it.
// A failed read only ends the input: the equations behind it are still answered.
Console::Console(int input_fd, int output_fd, ReportsOnly)
    : input_is_terminal_(false),
      screen_(output_fd, isatty(output_fd) == 1),
      output_(screen_),
      input_(input_fd, output_),
      editor_(take_terminal(input_is_terminal_, input_, screen_)),
      keys_(-1) {
  input_.keep_read_errors();
  g_output = &output_;
  g_screen = &screen_;
}

Console::~Console() {
  flush();
  detail::forget_screen(screen_);
  if (g_output == &output_) {
    g_output = nullptr;
    g_screen = nullptr;
  }
}

// ---- Output items -------------------------------------------------------------------------------

// A number held as its digits: those of the exact solver, made in place when short (the formatter
// writes fixed-size pieces, so no copy of a varying size follows: such a copy is a call of the C
// library), and the rare long ones through a string.
void Console::write_printed(const PrintedNumber& value, Separator separator) {
  if (!value.is_short()) {
    write_text(format_printed(value), separator);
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

char* Console::large_room(std::size_t room) {
  if (room > large_size_) {
    large_ = std::make_unique<char[]>(room);
    large_size_ = room;
  }
  return large_.get();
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
    take_environment_characters();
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
  take_environment_characters();
  std::string shown = detail::printable(cut ? line.substr(0, detail::MAX_LINE_LENGTH) : line);
  if (cut) {
    shown += "...";
  }
  return shown;
}

void Console::take_numbers(std::string_view prompt, std::span<Number> numbers, NumberRange range) {
  const bool after_key = key_line_open_;
  key_line_open_ = false;
  // At the editing prompt the rest of "yes" is taken as it comes, typed ahead or later.
  bool edited = editor_ && editor_->usable(prompt.size());
  if (after_key && !edited) {
    skip_after_key();
  }
  bool after_yes = after_key && edited;

  std::string& line = line_;
  for (bool first = true;; first = false) {
    if (!first) {
      edited = editor_ && editor_->usable(prompt.size());
    }
    detail::LineEnd ending = detail::LineEnd::Nothing;
    if (edited) {
      ending = edit_line(prompt, line, after_yes);
    } else {
      write_text(prompt, Separator::Adjacent);
      ending = take_line(line);
    }
    after_yes = false;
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
detail::LineEnd Console::edit_line(std::string_view prompt, std::string& line, bool after_yes) {
  flush();
  column_ += prompt.size();
  screen_.editor_draws(prompt);
  const detail::LineEnd ending = editor_->read(prompt, line, after_yes);
  // The editor leaves the terminal in a line mode of its own making.
  detail::enter_mode_between_reads();
  if (ending == detail::LineEnd::Newline) {
    screen_.editor_ended_line();
    editor_->remember(line);
  }
  return ending;
}

// ---- Keys and the end ---------------------------------------------------------------------------

int Console::read_key_from_terminal() {
  if (keys_.has_key() || input_.has_bytes() || input_.ended()) {
    return read_terminal_key();
  }
  // The question goes out before the terminal changes mode, so that by the time keys are read one
  // at a time the screen, and what a signal handler knows of it, is complete. After `fg` the
  // shell's lines stand below it: the line as the screen last showed it is written again on a
  // line of its own (copied first, as writing it out changes the record).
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
  const int byte = read_terminal_key();
  detail::enter_mode_between_reads();
  return byte;
}

// One key from the terminal, of which only its own bytes are read, as far as they have arrived:
// keys typed ahead stay for the prompt. A key that sends a sequence, and a key behind ESC (Alt
// with it, or Esc and it in one burst), give ESC, which answers nothing. Ctrl-D at the question
// ends the input as it does at the prompt; with the end-of-file character switched off, no key
// does.
int Console::read_terminal_key() {
  while (!keys_.has_key()) {
    const int byte = keys_.holding() ? input_.next_waiting_byte() : input_.next_byte();
    if (byte >= 0) {
      keys_.feed(static_cast<char>(byte));
    } else if (keys_.holding()) {
      keys_.finish();
    } else {
      return -1;
    }
  }
  const detail::Key key = keys_.take_key();
  if (key.action == detail::Action::EndOfInput && !key.alt) {
    return -1;
  }
  return key.action == detail::Action::Nothing || key.alt ? ESCAPE
                                                          : static_cast<unsigned char>(key.byte);
}

// What follows the key that answered the question on its line is not a coefficient line. From a
// pipe that is the rest of the line ("yes" answers with its y). At a terminal whose line is not
// edited it is what came right behind the key as part of the answer: the rest of "yes" after a y,
// in either case, and the line end (CR, LF or CR LF), as when "yes" and Enter are typed or "y" and
// a line end pasted. Any other key typed ahead is meant for the prompt and shown there.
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
  input_.take_waiting_line_end();
}

void Console::end_program() {
  if (column_ != 0) {
    apply_separator(Separator::EndLine);
  }
  flush();
  // At a terminal nothing else is read, as by any program that answers on one key, but for the
  // rest of "no" typed at a person's speed after N; all other keys typed behind are left to the
  // shell.
  if (input_is_terminal_ && (answer_key_ == 'n' || answer_key_ == 'N')) {
    detail::take_rest_of_no(input_.fd());
  }
  detail::restore_found_settings();
  std::exit(EXIT_SUCCESS);
}

}  // namespace cubic
