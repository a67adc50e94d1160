// The reports of an answer: the text that the dialogue and the command-line forms show.
#pragma once

#include <string_view>

#include "answer/answer.hpp"
#include "console/console.hpp"

namespace cubic {

// The text with which an equation without an answer is refused.
std::string_view fault_text(Fault fault);

// The report of an answer without a fault: the headline that names the root pattern, then the
// roots on one line (two for a complex pair), in the answer's order. The last item ends its line.
void write_report(Console& console, const Answer& answer);

}  // namespace cubic
