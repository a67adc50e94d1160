// The slow paths of the correctly rounded functions: MPFR emulating binary32.
//
// MPFR rounds every function correctly to the precision of its destination, so a 24-bit
// destination gives the Real nearest to the exact value as long as the result is a normal Real.
// For results below 2^-126 a binary32 value has fewer than 24 bits; rounding first to 24 bits and
// then to the subnormal grid could round twice. MPFR's own remedy is used: the exponent range of
// binary32 (mpfr_set_emin/emax) and mpfr_subnormalize, which rounds the 24-bit result once more to
// the subnormal precision using the ternary value of the first rounding, so that the pair acts as
// one correct rounding. mpfr_get_flt then converts exactly.
//
// MPFR's exponents count a significand in [1/2, 1): the largest finite Real, (1 - 2^-24) 2^128,
// has exponent 128, and the smallest subnormal, 2^-149 = 1/2 * 2^-148, has exponent -148.
//
// Threads: the exponent range, the flags and MPFR's caches of constants (pi for the argument
// reduction of cos) are per thread when MPFR is built thread-safe, as Debian's is; then calls from
// many threads run side by side. Otherwise they are process-wide, and a mutex runs one slow path
// at a time. Each call restores the range it found, so a caller's own MPFR work is not disturbed.
#include <mpfr.h>

#include <mutex>
#include <optional>

#include "console/arithmetic/rounding.hpp"

namespace cubic::detail {

namespace {

constexpr mpfr_prec_t BINARY32_PRECISION = 24;
constexpr mpfr_exp_t BINARY32_EMIN = -148;  // exponent of the smallest subnormal, 2^-149
constexpr mpfr_exp_t BINARY32_EMAX = 128;   // exponent of the largest finite Real

// Sets the binary32 exponent range for the life of the object and restores the earlier one.
class Binary32Range {
 public:
  Binary32Range() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    // MPFR checks each bound against its own limits only, not against the other bound, so the
    // order of the two calls does not matter.
    mpfr_set_emin(BINARY32_EMIN);
    mpfr_set_emax(BINARY32_EMAX);
  }
  Binary32Range(const Binary32Range&) = delete;
  Binary32Range& operator=(const Binary32Range&) = delete;
  ~Binary32Range() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }

 private:
  mpfr_exp_t emin_;
  mpfr_exp_t emax_;
};

// Serialises the slow paths when MPFR keeps its state process-wide.
std::optional<std::unique_lock<std::mutex>> lock_unless_thread_safe() {
  static const bool thread_safe = mpfr_buildopt_tls_p() != 0;
  static std::mutex mutex;
  if (thread_safe) {
    return std::nullopt;
  }
  return std::unique_lock<std::mutex>(mutex);
}

// f(x) correctly rounded to a Real, where apply(result, argument) evaluates f with MPFR, rounding
// to nearest, and returns MPFR's ternary value.
template <typename Apply>
Real evaluate(Real x, Apply apply) {
  const auto lock = lock_unless_thread_safe();
  const Binary32Range range;
  // Variables on the stack, of the fixed precision: no allocation in the slow path.
  MPFR_DECL_INIT(argument, BINARY32_PRECISION);
  MPFR_DECL_INIT(result, BINARY32_PRECISION);
  mpfr_set_flt(argument, x, MPFR_RNDN);  // exact: every Real fits in 24 bits and the range
  int ternary = apply(result, argument);
  ternary = mpfr_subnormalize(result, ternary, MPFR_RNDN);
  return mpfr_get_flt(result, MPFR_RNDN);  // exact: result already holds a Real
}

}  // namespace

Real slow_atan(Real x) {
  return evaluate(x, [](mpfr_ptr result, mpfr_srcptr argument) {
    return mpfr_atan(result, argument, MPFR_RNDN);
  });
}

Real slow_cos(Real x) {
  return evaluate(x, [](mpfr_ptr result, mpfr_srcptr argument) {
    return mpfr_cos(result, argument, MPFR_RNDN);
  });
}

Real slow_pow_one_third(Real x) {
  return evaluate(x, [](mpfr_ptr result, mpfr_srcptr argument) {
    MPFR_DECL_INIT(exponent, BINARY32_PRECISION);
    mpfr_set_flt(exponent, ONE_THIRD, MPFR_RNDN);  // exact: 11184811 / 2^25
    // pow(+0 or -0, ONE_THIRD) is +0 in MPFR as in C, matching real_pow_one_third.
    return mpfr_pow(result, argument, exponent, MPFR_RNDN);
  });
}

}  // namespace cubic::detail
