// GMP's allocation functions: the C library's, with a want of memory met as operator new meets
// it, through the program's new handler, instead of GMP's own abort.

#include "exact/memory.hpp"

#include <gmp.h>

#include <cstdlib>
#include <new>

namespace cubic::exact {

namespace {

// As operator new does: while the block cannot be had, the new handler may free memory and let
// the request be tried again, or end the program (the program's handler writes out the gathered
// output, restores the terminal and ends with one line and the status 1). Without a handler there
// is no way on, and GMP must never get a null block back.
void* retried(void* (*take)(void*, std::size_t), void* block, std::size_t size) {
  for (;;) {
    if (void* taken = take(block, size); taken != nullptr) {
      return taken;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) {
      std::abort();
    }
    handler();
  }
}

// GMP asks for no block of size 0.
void* allocate(std::size_t size) {
  return retried([](void*, std::size_t n) { return std::malloc(n); }, nullptr, size);
}

void* reallocate(void* block, std::size_t, std::size_t size) {
  return retried([](void* b, std::size_t n) { return std::realloc(b, n); }, block, size);
}

// The blocks are the C library's, as those of GMP's own functions are: one taken before these
// were installed may be freed by them.
void release(void* block, std::size_t) {
  std::free(block);
}

}  // namespace

void take_gmp_memory_as_new_does() {
  static const bool installed = [] {
    mp_set_memory_functions(allocate, reallocate, release);
    return true;
  }();
  static_cast<void>(installed);
}

}  // namespace cubic::exact
