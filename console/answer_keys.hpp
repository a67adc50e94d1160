// What follows the answer N at a terminal: the rest of "no", typed at a person's speed.
#pragma once

namespace cubic::detail {

// How long after N the o of "no" is waited for, and after the o its Enter, in milliseconds: more
// than a person takes between two keys of a word, short enough that a program ended by N does not
// seem to hang.
inline constexpr int NO_KEY_WAIT_MS = 400;

// After N at the terminal `fd`, which rests in key mode: waits at most NO_KEY_WAIT_MS for an o
// (in either case), then at most as long for Enter (CR, LF or CR LF), and takes them with the
// answer. Any other key ends the wait at once and is left for the shell, as is everything typed
// behind what was taken. Where the system does not let the program give a key back to its
// terminal, nothing is read.
void take_rest_of_no(int fd);

}  // namespace cubic::detail
