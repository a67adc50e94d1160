// The top level of the program: its command line, the dialogue loop and equations answered
// without the dialogue.
#pragma once

namespace cubic {

// Runs the program as its command line asks and ends it. Without arguments (or with only "--")
// that is the dialogue. Equations given as arguments, or as lines of standard input for "-", are
// answered with their reports alone. -h, --help and --version are answered, and an unknown option
// refused (status 2), before anything else is done, so that the terminal is never touched then.
[[noreturn]] void run_program(int argc, char* argv[]);

}  // namespace cubic
