// The dialogue loop: the whole top-level flow of the program.
#pragma once

namespace cubic {

// Runs passes on standard input and output until the user answers N or n; the program ends
// inside it.
[[noreturn]] void run_dialogue();

}  // namespace cubic
