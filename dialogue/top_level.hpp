// What the files of the top level share.
#pragma once

#include <span>
#include <string_view>

namespace cubic {

// The refusal of an equation whose a is zero, which makes it no cubic one.
inline constexpr std::string_view A_IS_ZERO = "a=0 : use program KWADRA";

// Runs passes on standard input and output until the user answers N or n; the program ends
// inside it.
[[noreturn]] void run_dialogue();

// Answers each of `equations` in turn, each one coefficient line as typed at the prompt, and "-"
// for the lines of standard input, and writes nothing on standard output but the reports. A line
// that the dialogue would refuse is named on standard error with the refusal's text instead.
// Gives the exit status: 1 when a line was refused, else 0.
int solve_equations(std::span<const std::string_view> equations);

// Writes all of `text`; false when the descriptor took it only in part or not at all.
bool write_all(int fd, std::string_view text);

}  // namespace cubic
