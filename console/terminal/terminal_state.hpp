// The terminal's saved state and the signal handlers that put it back.
//
// The settings the terminal had when the program started are kept outside any Console, because the
// signal handlers and the exit handler must be able to put them back.
#pragma once

#include <termios.h>

#include <string>

namespace cubic::detail {

// Installs, once per process, the exit handler that restores the terminal and the handlers of the
// signals that end or suspend the program or change the window's size, and ignores SIGPIPE so that
// a reader that went away shows as a failed write. Signals ignored at the start stay ignored.
void install_handlers_once();

// Whether the program was continued after Ctrl-Z, or the window changed its size, since the last
// call; each call clears what it reports. The signals that note them are SIGTSTP and SIGWINCH.
bool take_continued();
bool take_window_change();

// Waits until `fd` has input, or the program was continued after Ctrl-Z, or the window changed its
// size, whichever comes first; a signal that comes while it looks is not missed.
enum class Wait { Input, Continued, WindowChanged };
Wait wait_for_input(int fd);

// What takes the cursor of the terminal `fd` to the start of a line of its own, wherever it
// stands: at the start of a line it stays there, within a line it goes to the next one.
std::string fresh_line(int fd);

// Saves the settings of `fd` as the ones to put back, the first time a terminal is found.
void save_terminal_settings(int fd);

// Whether settings were saved, and the ones saved (for the control characters, such as VEOF).
bool terminal_settings_saved();
const termios& saved_terminal_settings();

// Puts the saved settings back. Safe to call any number of times, and from a signal handler.
void restore_terminal();

// One key at a time: the terminal hands over each byte as it arrives and shows nothing.
void enter_key_mode();

// One line at a time, assembled and shown by the terminal, whatever mode it was found in.
void enter_line_mode();

// The mode between reads: as found, or, once `quiet` has been asked for, key mode. With the line
// editor the terminal echoes nothing while the program runs, so that a key typed ahead is shown
// once, by the editor, and never first by the terminal and then again by the editor.
void keep_terminal_quiet();
void rest_terminal();

// What the signal handlers know of the output: where it goes, whether that is a terminal, and
// whether what has been written so far leaves the cursor within a line.
void note_output(int fd, bool is_terminal);
void note_output_mid_line(bool mid_line);

// Restores the terminal, reports the failed write on standard error and ends with status 1. A
// reader that went away (EPIPE) instead ends the program quietly by SIGPIPE, as it ends any
// filter in a pipeline, unless SIGPIPE was ignored when the program started.
[[noreturn]] void fail_output(int error);

}  // namespace cubic::detail
