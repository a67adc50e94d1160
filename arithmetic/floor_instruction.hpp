// floor by the processor's rounding instruction, on x86 processors that have one beyond the
// build's baseline: a hot function is built twice and the processor at hand picks one at run time.
//
// Why: real_floor's shift and comparisons take a dozen instructions, SSE4.1's roundss takes one,
// and floor is exact, so both give the same bits on every argument (the floor sweep proves
// real_floor against the library's floor). SSE4.1 is not in the x86-64 or i686 baseline, and the
// build keeps its baseline, so the instruction is only used in functions built for SSE4.1 on a
// processor that reports it. Measured on the solver's roots of random cubics, one call and one
// test of the processor's features included, the solver takes about 8 % less time with it.
//
// Other processors keep real_floor everywhere. On 64-bit ARM the instruction is in the baseline,
// but the shift stays there too, so that the cross builds' sessions, compared byte for byte with
// this machine's, check the one floor against the other through the whole program.
#pragma once

#include "arithmetic/arithmetic.hpp"

namespace cubic {

// The instruction's floor, exact as real_floor is, for the BY_INSTRUCTION kernel of
// with_fastest_floor only: SSE4.1 is what gives the processor a floor of its own, and without it
// the floor would have to come from the C library, which the program's arithmetic does not rely
// on (real_floor is its floor everywhere else).
[[gnu::always_inline]] inline Real floor_by_instruction(Real x) {
  return __builtin_floorf(x);
}

#if defined(__x86_64__) || defined(__i386__)

namespace detail {

template <auto KERNEL, typename... Args>
[[gnu::target("sse4.1")]] auto built_for_sse4_1(const Args&... args) {
  return KERNEL(args...);
}

}  // namespace detail

// BY_INSTRUCTION(args...) built for SSE4.1 when the processor has it, else BY_SHIFT(args...): one
// kernel written once, with floor_by_instruction and with real_floor, always inlined into each.
// The features test reads a word that the compiler's runtime fills in at start-up; read before,
// it would choose the shift, which gives the same bits.
template <auto BY_SHIFT, auto BY_INSTRUCTION, typename... Args>
auto with_fastest_floor(const Args&... args) {
  if (__builtin_cpu_supports("sse4.1")) {
    return detail::built_for_sse4_1<BY_INSTRUCTION>(args...);
  }
  return BY_SHIFT(args...);
}

#else

template <auto BY_SHIFT, auto BY_INSTRUCTION, typename... Args>
auto with_fastest_floor(const Args&... args) {
  return BY_SHIFT(args...);
}

#endif

}  // namespace cubic
