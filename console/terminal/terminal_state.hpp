// The terminal's saved state and the signal handlers that put it back.
//
// The settings the terminal had when the program started are kept outside any Console, because the
// signal handlers and the exit handler must be able to put them back.
#pragma once

#include <termios.h>

namespace cubic::detail {

// Installs, once per process, the exit handler that restores the terminal and the handlers of the
// signals that end or suspend the program, and ignores SIGPIPE so that a reader that went away
// shows as a failed write.
void install_handlers_once();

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

// What the signal handlers know of the output: where it goes, whether that is a terminal, and
// whether what has been written so far leaves the cursor within a line.
void note_output(int fd, bool is_terminal);
void note_output_mid_line(bool mid_line);

// Restores the terminal, reports the failed write on standard error and ends with status 1. A
// reader that went away (EPIPE) instead ends the program quietly by SIGPIPE, as it ends any
// filter in a pipeline, unless SIGPIPE was ignored when the program started.
[[noreturn]] void fail_output(int error);

}  // namespace cubic::detail
