#include "answer/answer.hpp"

#include <algorithm>

namespace cubic {

std::size_t ordered_roots(const Answer& answer, std::array<Root, 3>& roots) {
  const auto& v = answer.values;
  const auto by_real_part = [](const Root& x, const Root& y) {
    return compare_printed(*x.re, *y.re) < 0;
  };
  switch (answer.pattern) {
    case Pattern::ThreeSeparate:
      roots = {Root{&v[0], nullptr, false, 1}, Root{&v[1], nullptr, false, 1},
               Root{&v[2], nullptr, false, 1}};
      std::stable_sort(roots.begin(), roots.end(), by_real_part);
      return 3;
    case Pattern::Triple:
      roots[0] = {&v[0], nullptr, false, 3};
      return 1;
    case Pattern::SeparateAndDouble:
      roots[0] = {&v[0], nullptr, false, 1};
      roots[1] = {&v[1], nullptr, false, 2};
      std::stable_sort(roots.begin(), roots.begin() + 2, by_real_part);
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
