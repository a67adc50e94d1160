// The order in which a reader that wants them fixed takes an answer's roots.
#include "answer/answer.hpp"

#include <utility>

namespace cubic {

namespace {

// The first `count` roots by real part, equal ones kept in their order: an insertion sort, as
// there are at most three (and std::stable_sort would ask the heap for room).
void sort_by_real_part(std::array<Root, 3>& roots, std::size_t count) {
  for (std::size_t k = 1; k < count; ++k) {
    for (std::size_t j = k; j > 0 && compare_printed(*roots[j].re, *roots[j - 1].re) < 0; --j) {
      std::swap(roots[j], roots[j - 1]);
    }
  }
}

}  // namespace

std::size_t ordered_roots(const Answer& answer, std::array<Root, 3>& roots) {
  const auto& v = answer.values;
  switch (answer.pattern) {
    case Pattern::ThreeSeparate:
      roots = {Root{&v[0], nullptr, false, 1}, Root{&v[1], nullptr, false, 1},
               Root{&v[2], nullptr, false, 1}};
      sort_by_real_part(roots, 3);
      return 3;
    case Pattern::Triple:
      roots[0] = {&v[0], nullptr, false, 3};
      return 1;
    case Pattern::SeparateAndDouble:
      roots[0] = {&v[0], nullptr, false, 1};
      roots[1] = {&v[1], nullptr, false, 2};
      sort_by_real_part(roots, 2);
      return 2;
    case Pattern::ComplexPair:
      // The real root against the pair's real part; within the pair -im before +im.
      roots[0] = {&v[0], nullptr, false, 1};
      roots[1] = {&v[1], &v[2], true, 1};
      roots[2] = {&v[1], &v[2], false, 1};
      if (compare_printed(v[1], v[0]) < 0 ||
          (compare_printed(v[1], v[0]) == 0 && !v[2].is_zero())) {
        // The pair's negative imaginary part sorts below a real root of the same real part, and
        // its positive one above.
        if (compare_printed(v[1], v[0]) < 0) {
          roots = {roots[1], roots[2], roots[0]};
        } else {
          roots = {roots[1], roots[0], roots[2]};
        }
      }
      return 3;
  }
  return 0;
}

}  // namespace cubic
