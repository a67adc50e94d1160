// The terminal's modes: the settings it was found in, kept to be put back, and the modes the
// program reads keys and lines in.
//
// The settings found are kept outside any Console, because the signal handlers and the exit
// handler must be able to put them back.
#pragma once

#include <termios.h>

#include <string>

namespace cubic::detail {

// What takes the cursor of the terminal `fd` to the start of a line of its own, wherever it
// stands: at the start of a line it stays there, within a line it goes to the next one.
std::string fresh_line(int fd);

// Saves the settings of `fd` as the ones to put back, the first time a terminal is found.
void save_terminal_settings(int fd);

// Whether settings were saved.
bool terminal_settings_saved();

// The end-of-file character of the settings saved (Ctrl-D, as a rule), or -1 when it is switched
// off (_POSIX_VDISABLE) or no settings were saved.
int end_of_file_character();

// Puts the settings found back. Safe to call any number of times, and from a signal handler.
void restore_found_settings();

// The settings the terminal has now, and putting them back after a stop: false, and nothing
// read, if no settings were saved. Both are safe to call from a signal handler.
bool read_current_settings(termios& current);
void put_current_settings(const termios& current);

// One key at a time: the terminal hands over each byte as it arrives and shows nothing.
void enter_key_mode();

// One line at a time, assembled and shown by the terminal, whatever mode it was found in.
void enter_line_mode();

// The mode between reads: as found, or, once `quiet` has been asked for, key mode. With the line
// editor the terminal echoes nothing while the program runs, so that a key typed ahead is shown
// once, by the editor, and never first by the terminal and then again by the editor.
void keep_terminal_quiet();
void enter_mode_between_reads();

}  // namespace cubic::detail
