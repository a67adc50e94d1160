// The properties the fuzz targets check on every input, kept apart from libFuzzer so that the
// ordinary test build (without clang) can replay the stored inputs through the same checks.
// Each check aborts with a message on standard error when a property fails.
#pragma once

#include <cstddef>
#include <span>

namespace cubic::fuzz {

// Any bytes as typed input: the line parser on the whole of it, and the console's own reading of
// it as piped lines. Every line is either refused with one of the console's messages, leaving the
// destinations untouched, or gives four finite values; the output shows each line only in its
// printable form.
void check_line_reading(std::span<const unsigned char> bytes);

// The first 16 bytes as the bit patterns of a, b, c and d (missing bytes are zero): the report
// consists of the solver's fixed texts, its numbers in the console's number form and the zone
// padding, or of "coefficients out of range".
void check_report(std::span<const unsigned char> bytes);

}  // namespace cubic::fuzz
