// Newton's steps in GMP's floating numbers: where a search for many digits starts.
#pragma once

#include <array>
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

// The real part t and the imaginary part s of the complex pair of a x^3 + b x^2 + c x + d, from
// an estimate r of its real root with `bits` bits: t = -(b/a + r) / 2 from the roots' sum and
// s = sqrt(c/a - 2rt - t^2) from the sum of their products in pairs. Each is only set, and its
// flag true, when the difference loses few of those bits (LOSS_BITS at most); beside a pair far
// closer to the real root than to 0, or nearly real, Newton's steps on the part's own polynomial
// estimate it instead.
inline constexpr long LOSS_BITS = 40;
struct PairParts {
  bool has_real = false;
  bool has_imaginary = false;
  mpf_class real;
  mpf_class imaginary;
};
// The other two of three real roots of a x^3 + b x^2 + c x + d, in ascending order, from an
// estimate r of one with `bits` bits: the roots of the quotient x^2 + beta x + gamma by x - r,
// beta = b/a + r and gamma = c/a + r beta, each by the form that does not cancel. False where
// the quotient's discriminant loses more than LOSS_BITS, as for two close roots.
bool others_from_root(const Whole& a, const Whole& b, const Whole& c, const mpf_class& r,
                      unsigned long bits, std::array<mpf_class, 2>& others);

// Into `parts`, whose floats take the precision (a GMP float assigned to keeps its own).
void pair_from_real_root(const Whole& a, const Whole& b, const Whole& c, const mpf_class& r,
                         unsigned long bits, PairParts& parts);

}  // namespace cubic::exact
