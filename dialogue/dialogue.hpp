// The dialogue loop: the whole top-level flow of the program.
#pragma once

namespace cubic {

// Answers -h, --help and --version and refuses any other argument (status 2), each time without
// starting the session, so that the terminal is never touched. Returns only when there is no
// argument (or only "--"): then the session runs as usual.
void handle_command_line(int argc, char* argv[]);

// Runs passes on standard input and output until the user answers N or n; the program ends
// inside it.
[[noreturn]] void run_dialogue();

}  // namespace cubic
