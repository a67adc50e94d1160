// Newton's steps in GMP's floating numbers: where a search for many digits starts.
#pragma once

#include <vector>

#include "exact/whole.hpp"

namespace cubic::exact {

// The root of c[0] + c[1] x + ... + c[n] x^n (whole coefficients) that Newton's steps reach from
// `start`, to about `bits` bits. An estimate only: the exact comparisons at the halfway points
// around it decide every digit, so a step that lands elsewhere (a root of the polynomial other
// than the one wanted) costs comparisons, never a digit. `converged` says whether the last step
// was as small as a step beside a simple root is, relative to the larger of |x| and `scale`
// (which the bits are of): false where the start was too far off, as from a few digits beside
// a cluster of roots, whose steps shrink slowly.
mpf_class refine_root(const std::vector<Whole>& c, const mpf_class& start, unsigned long bits,
                      bool& converged, const mpf_class& scale = mpf_class());

// Root number `index` (from 0, in ascending order) of a x^3 + b x^2 + c x + d with three separate
// real roots, to about `bits` bits, from the depressed cubic u^3 + K u + G in u = 3a x + b,
// whose whole coefficients hold the roots' differences exactly, however close the roots lie
// together: from its roots in long double by the trigonometric form, then Newton's steps.
// `converged` as above.
mpf_class depressed_root(const Whole& a, const Whole& b, const Whole& c, const Whole& d, int index,
                         unsigned long bits, bool& converged);

}  // namespace cubic::exact
