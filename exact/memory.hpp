// GMP's memory, taken so that its want ends the program as any other does.
#pragma once

namespace cubic::exact {

// Has GMP take its memory through functions that, when memory cannot be had, end the program as
// the console does (the output gathered so far written, the terminal restored, one line on
// standard error, the status 1) instead of GMP's own abort. Safe to call any number of times;
// call it before GMP's first allocation.
void take_gmp_memory_through_the_console();

}  // namespace cubic::exact
