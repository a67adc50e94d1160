// The signal handlers: the program ends, stops and continues with the terminal as it was found,
// and the waits for input learn of a stop or a change of the window's size.
#pragma once

namespace cubic::detail {

class ScreenLine;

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

// The screen whose line a signal that ends the program ends first, when the cursor stands within
// it; the last one given is the one read. Forgetting a screen that is no longer the one watched
// changes nothing.
void watch_screen(const ScreenLine& screen);
void forget_screen(const ScreenLine& screen);

// Restores the terminal, reports the failed write on standard error and ends with status 1. A
// reader that went away (EPIPE) instead ends the program quietly by SIGPIPE, as it ends any
// filter in a pipeline, unless SIGPIPE was ignored when the program started.
[[noreturn]] void fail_output(int error);

// Restore the terminal, report on standard error and end with status 1: a read of the input that
// failed (not its end), and memory that could not be had.
[[noreturn]] void fail_input(int error);
[[noreturn]] void fail_memory();

}  // namespace cubic::detail
