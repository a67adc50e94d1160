// The terminal's modes: the settings it was found in, put back on demand, and the key and line
// modes the program reads in.

#include "console/terminal_modes.hpp"

#include <sys/ioctl.h>

#include <csignal>

namespace cubic::detail {

namespace {

int g_terminal_fd = -1;
termios g_saved_settings{};
volatile std::sig_atomic_t g_settings_saved = 0;
bool g_quiet = false;  // the terminal rests in key mode between reads

}  // namespace

// tcsetattr is async-signal-safe.
void restore_found_settings() {
  if (g_settings_saved != 0) {
    tcsetattr(g_terminal_fd, TCSANOW, &g_saved_settings);
  }
}

// tcgetattr and tcsetattr are async-signal-safe.
bool read_current_settings(termios& current) {
  return g_settings_saved != 0 && tcgetattr(g_terminal_fd, &current) == 0;
}

void put_current_settings(const termios& current) {
  if (g_settings_saved != 0) {
    tcsetattr(g_terminal_fd, TCSANOW, &current);
  }
}

void enter_key_mode() {
  termios keys = g_saved_settings;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // no line assembly: no Enter needed
  keys.c_lflag &= ~static_cast<tcflag_t>(ECHO);    // the key is not shown
  keys.c_cc[VMIN] = 1;                             // read blocks until one byte has arrived,
  keys.c_cc[VTIME] = 0;                            // with no timer
  // Enter and a pasted line end arrive as sent, so that CR LF can be told from two line ends.
  keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  // ISIG stays on, so Ctrl-C, Ctrl-\ and Ctrl-Z still raise their signals, whose handlers restore
  // the terminal. Output processing is untouched, so a line end still returns the carriage.
  tcsetattr(g_terminal_fd, TCSANOW, &keys);
}

void enter_line_mode() {
  termios lines = g_saved_settings;
  lines.c_lflag |= ICANON;  // the terminal assembles the line, erasing included: VMIN and VTIME,
                            // which may ask for no wait at all, play no part in this mode
  lines.c_lflag |= ECHO;    // and shows it where it is typed
  lines.c_iflag |= ICRNL;   // Enter sends a carriage return, which then ends the line
  lines.c_iflag &= ~static_cast<tcflag_t>(IGNCR);  // rather than being dropped
  // Most terminals are found in line mode already; they are left untouched.
  if (lines.c_lflag != g_saved_settings.c_lflag || lines.c_iflag != g_saved_settings.c_iflag) {
    tcsetattr(g_terminal_fd, TCSANOW, &lines);
  }
}

void keep_terminal_quiet() {
  g_quiet = true;
}

void enter_mode_between_reads() {
  if (g_quiet) {
    enter_key_mode();
  } else {
    restore_found_settings();
  }
}

std::string fresh_line(int fd) {
  // A full row of spaces from the start of a line leaves the cursor at its end, where a carriage
  // return takes it back to the start; from within a line the spaces run on into the next row,
  // whose start the carriage return finds. Nothing written before the cursor is touched.
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_col > 1000) {
    return "\r\n";  // a width not known, or too wide to fill: a line end is sure to start one
  }
  return std::string(window.ws_col, ' ') + '\r';
}

void save_terminal_settings(int fd) {
  if (g_settings_saved == 0 && tcgetattr(fd, &g_saved_settings) == 0) {
    g_terminal_fd = fd;
    g_settings_saved = 1;
  }
}

bool terminal_settings_saved() {
  return g_settings_saved != 0;
}

int end_of_file_character() {
  const cc_t key = g_saved_settings.c_cc[VEOF];
  return g_settings_saved == 0 || key == _POSIX_VDISABLE ? -1 : key;
}

}  // namespace cubic::detail
