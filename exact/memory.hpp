// GMP's memory, taken so that its want ends the program as any other does.
#pragma once

namespace cubic::exact {

// Has GMP take its memory through functions that meet a want of it as operator new does, through
// the program's new handler (which ends the program in order: the output gathered so far
// written, the terminal restored, one line on standard error, the status 1) instead of GMP's own
// abort. Safe to call any number of times; call it before GMP's first allocation.
void take_gmp_memory_as_new_does();

}  // namespace cubic::exact
