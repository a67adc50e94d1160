/*
 * Hands every libFuzzer input, even an empty one, straight to check_report.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cubic::fuzz::check_report({data, size});
  return 0;
}
