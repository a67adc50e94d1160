// GMP's allocation functions: the C library's, with a want of memory ending the program as the
// console ends it.

#include "exact/memory.hpp"

#include <gmp.h>

#include <cstdlib>

#include "console/console.hpp"

namespace cubic::exact {

namespace {

// GMP asks for no block of size 0, and requires that these never return without one.
void* allocate(std::size_t size) {
  void* block = std::malloc(size);
  if (block == nullptr) {
    fail_for_memory();
  }
  return block;
}

void* reallocate(void* block, std::size_t, std::size_t size) {
  void* moved = std::realloc(block, size);
  if (moved == nullptr) {
    fail_for_memory();
  }
  return moved;
}

// The blocks are the C library's, as those of GMP's own functions are: one taken before these
// were installed may be freed by them.
void release(void* block, std::size_t) {
  std::free(block);
}

}  // namespace

void take_gmp_memory_through_the_console() {
  static const bool installed = [] {
    mp_set_memory_functions(allocate, reallocate, release);
    return true;
  }();
  static_cast<void>(installed);
}

}  // namespace cubic::exact
