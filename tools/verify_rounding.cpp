// verify_rounding: checks real_atan, real_cos and real_pow_one_third bit for bit against MPFR.
//
//   verify_rounding [--sampled]     inputs spread over every binary32 exponent, and the table of
//                                   hard inputs in hard_inputs.inc; a few seconds
//   verify_rounding --exhaustive    every finite binary32 input of atan and cos, every finite
//                                   input >= 0 of the power (both zeros); minutes on many cores
//   options: --threads N (default: all cores), --only atan|cos|pow,
//            --write-hard FILE (exhaustive: write the hard inputs found as a new table)
//
// It prints, per function, the inputs checked, how many took the slow path, the mismatches and
// the time, and exits with status 1 when any result differs from MPFR's. It also counts where
// the narrowed platform double alone (the fast path without its rounding test) and the platform's
// float function would have been wrong; the former, and every input that the rounding test sends
// to the slow path, are the hard inputs of the table.
//
// The reference is computed apart from the project's slow path, so that a fault in the latter's
// handling of the exponent range shows: MPFR at 24 bits in its default, wide exponent range is
// the correctly rounded Real whenever that value is at least 2^-126 (a normal Real; a true value
// just below 2^-126 that rounds up to it at 24 bits rounds up to it in binary32 too). Below, the
// subnormal grid is coarser than 24 bits, so the value is taken at 160 bits and rounded to a Real
// by mpfr_get_flt. Rounding twice is exact here unless the 160-bit value is itself a midpoint
// between two Reals: a midpoint strictly between the true value and its 160-bit rounding would be
// a 160-bit number nearer to the true value. That case is checked for and reported as a failure.
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/arithmetic/arithmetic.hpp"
#include "console/arithmetic/rounding.hpp"
#include "progress.hpp"

#ifdef __GLIBC__
#include <gnu/libc-version.h>
#endif

namespace {

using cubic::Real;

// ---- The functions under test and their neighbours ----------------------------------------------

// One function under test: everything the proof needs to know of it.
struct Function {
  const char* name;                         // in --only, the output and the table
  Real (*correctly_rounded)(Real);          // the project's function, real_*
  double (*fast_double)(Real);              // its fast path's double, before the rounding test
  Real (*slow)(Real);                       // its slow path
  int (*reference)(mpfr_ptr, mpfr_srcptr);  // MPFR's function, rounding to nearest
  bool negative_arguments;                  // the domain: every finite Real, or x >= 0 and -0
  bool zero_bypasses_paths;                 // +-0 is answered before either path
  Real (*platform_float)(Real);             // the platform's own float function
  const char* float_name;
};

int mpfr_pow_one_third(mpfr_ptr result, mpfr_srcptr argument) {
  MPFR_DECL_INIT(exponent, 24);
  mpfr_set_flt(exponent, cubic::ONE_THIRD, MPFR_RNDN);  // exact: 11184811 / 2^25
  return mpfr_pow(result, argument, exponent, MPFR_RNDN);
}

const Function FUNCTIONS[] = {
    {"atan", cubic::real_atan, cubic::detail::fast_double_atan, cubic::detail::slow_atan,
     [](mpfr_ptr r, mpfr_srcptr x) { return mpfr_atan(r, x, MPFR_RNDN); }, true, false,
     [](Real x) { return std::atan(x); }, "atanf"},
    {"cos", cubic::real_cos, cubic::detail::fast_double_cos, cubic::detail::slow_cos,
     [](mpfr_ptr r, mpfr_srcptr x) { return mpfr_cos(r, x, MPFR_RNDN); }, true, false,
     [](Real x) { return std::cos(x); }, "cosf"},
    {"pow", cubic::real_pow_one_third, cubic::detail::fast_double_pow_one_third,
     cubic::detail::slow_pow_one_third, mpfr_pow_one_third, false, true,
     [](Real x) { return std::pow(x, cubic::ONE_THIRD); }, "powf(x, ONE_THIRD)"},
};

// Why an input is in the table of hard inputs; both may hold.
enum Hardness : unsigned {
  SLOW_PATH = 1,     // the rounding test sends it to the slow path on the platform of the run
  NARROW_WRONG = 2,  // the narrowed fast-path double alone is not the correctly rounded Real
};

struct HardInput {
  const char* function;  // Function::name
  std::uint32_t input;
  std::uint32_t result;  // the correctly rounded Real, as MPFR gave it in the exhaustive run
  unsigned hardness;
};

const std::vector<HardInput> HARD_INPUTS = {
#include "hard_inputs.inc"
};

// The C library of the platform functions, for the record.
std::string libc_version() {
#ifdef __GLIBC__
  return std::string("glibc ") + gnu_get_libc_version();
#else
  return "a C library other than glibc";
#endif
}

std::uint32_t bits(Real x) {
  return std::bit_cast<std::uint32_t>(x);
}
Real real_of(std::uint32_t pattern) {
  return std::bit_cast<Real>(pattern);
}

bool is_zero(Real x) {
  // Yes, we're comparing floats for equality: both zeros.
  return x == 0;
}

// Whether real_* takes the slow path for x.
bool takes_slow_path(const Function& f, Real x) {
  if (f.zero_bypasses_paths && is_zero(x)) {
    return false;
  }
  return !cubic::detail::round_if_determined(f.fast_double(x));
}

// The fast path without its rounding test.
Real narrowed_fast_double(const Function& f, Real x) {
  if (f.zero_bypasses_paths && is_zero(x)) {
    return f.correctly_rounded(x);
  }
  return static_cast<Real>(f.fast_double(x));
}

// ---- The reference ------------------------------------------------------------------------------

// MPFR variables of one thread for the reference (see the top of the file).
class Reference {
 public:
  Reference() {
    mpfr_inits2(24, argument_, narrow_, nullptr);
    mpfr_inits2(160, wide_, low_, midpoint_, nullptr);
  }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;
  ~Reference() { mpfr_clears(argument_, narrow_, wide_, low_, midpoint_, nullptr); }

  // The correctly rounded Real of f(x), or nothing when the 160-bit value is a midpoint.
  std::optional<Real> operator()(const Function& f, Real x) {
    mpfr_set_flt(argument_, x, MPFR_RNDN);
    f.reference(narrow_, argument_);
    if (mpfr_zero_p(narrow_) || mpfr_get_exp(narrow_) > -126) {  // |value| >= 2^-126, or 0
      return mpfr_get_flt(narrow_, MPFR_RNDN);
    }
    f.reference(wide_, argument_);
    const Real down = mpfr_get_flt(wide_, MPFR_RNDD);
    const Real up = mpfr_get_flt(wide_, MPFR_RNDU);
    if (down != up) {
      mpfr_set_flt(low_, down, MPFR_RNDN);
      mpfr_set_flt(midpoint_, up, MPFR_RNDN);
      mpfr_add(midpoint_, midpoint_, low_, MPFR_RNDN);  // exact: two neighbouring Reals
      mpfr_div_2ui(midpoint_, midpoint_, 1, MPFR_RNDN);
      if (mpfr_equal_p(midpoint_, wide_)) {
        return std::nullopt;
      }
    }
    return mpfr_get_flt(wide_, MPFR_RNDN);
  }

 private:
  mpfr_t argument_, narrow_, wide_, low_, midpoint_;
};

// ---- Checking a set of inputs on all threads ----------------------------------------------------

// The inputs of one run: pattern_at(i) for i < count.
struct Inputs {
  std::uint64_t count = 0;
  std::vector<std::uint32_t> list;  // when empty: the whole domain (see domain_pattern)
};

// Every finite pattern of atan and cos in order: [+0, +max] then [-0, -max]. The power takes the
// first half and -0.
constexpr std::uint64_t FINITE_PER_SIGN = 0x7F800000;

std::uint32_t domain_pattern(std::uint64_t i) {
  return i < FINITE_PER_SIGN ? static_cast<std::uint32_t>(i)
                             : static_cast<std::uint32_t>(0x80000000 + (i - FINITE_PER_SIGN));
}

Inputs whole_domain(const Function& f) {
  return {f.negative_arguments ? 2 * FINITE_PER_SIGN : FINITE_PER_SIGN + 1, {}};
}

struct Tally {
  std::uint64_t checked = 0;
  std::uint64_t slow = 0;
  std::uint64_t mismatches = 0;
  std::uint64_t narrow_wrong = 0;
  std::uint64_t float_wrong = 0;
  std::uint64_t no_reference = 0;  // 160-bit midpoints: the reference could not decide
  std::vector<HardInput> hard;

  void add(const Tally& other) {
    checked += other.checked;
    slow += other.slow;
    mismatches += other.mismatches;
    narrow_wrong += other.narrow_wrong;
    float_wrong += other.float_wrong;
    no_reference += other.no_reference;
    hard.insert(hard.end(), other.hard.begin(), other.hard.end());
  }
};

struct Options {
  bool exhaustive = false;
  unsigned threads = 0;
  const char* only = nullptr;  // Function::name
  std::string write_hard;
};

constexpr std::uint64_t CHUNK = 1 << 16;
constexpr int MAX_REPORTED = 20;  // mismatches printed one by one, per function

Tally check(const Function& f, const Inputs& inputs, unsigned threads, bool show_progress) {
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> done{0};
  std::atomic<int> reported{0};
  std::mutex mutex;
  Tally total;

  auto work = [&] {
    Reference reference;
    Tally tally;
    for (;;) {
      const std::uint64_t first = next.fetch_add(CHUNK);
      if (first >= inputs.count) {
        break;
      }
      const std::uint64_t last = std::min(first + CHUNK, inputs.count);
      for (std::uint64_t i = first; i < last; ++i) {
        const std::uint32_t pattern = inputs.list.empty() ? domain_pattern(i) : inputs.list[i];
        const Real x = real_of(pattern);
        const Real got = f.correctly_rounded(x);
        const std::optional<Real> want = reference(f, x);
        ++tally.checked;
        if (!want) {
          ++tally.no_reference;
          continue;
        }
        const bool slow = takes_slow_path(f, x);
        const bool narrow_wrong = bits(narrowed_fast_double(f, x)) != bits(*want);
        tally.slow += slow;
        tally.narrow_wrong += narrow_wrong;
        tally.float_wrong += bits(f.platform_float(x)) != bits(*want);
        if (slow || narrow_wrong) {
          tally.hard.push_back({f.name, pattern, bits(*want),
                                (slow ? SLOW_PATH : 0u) | (narrow_wrong ? NARROW_WRONG : 0u)});
        }
        if (bits(got) != bits(*want)) {
          ++tally.mismatches;
          if (reported.fetch_add(1) < MAX_REPORTED) {
            const std::lock_guard<std::mutex> guard(mutex);
            std::fprintf(stderr,
                         "\nMISMATCH %s(0x%08X = %.9g): got 0x%08X (%.9g), MPFR 0x%08X (%.9g)\n",
                         f.name, pattern, x, bits(got), got, bits(*want), *want);
          }
        }
      }
      done.fetch_add(last - first);
    }
    const std::lock_guard<std::mutex> guard(mutex);
    total.add(tally);
    mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
  };

  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back(work);
  }
  if (show_progress) {
    cubic::tools::show_progress(f.name, inputs.count, done);
  }
  for (std::thread& t : pool) {
    t.join();
  }
  return total;
}

void print_tally(const Function& f, const Tally& t, double seconds) {
  std::printf("%-4s %10llu inputs checked, %6llu on the slow path, %llu mismatches, %.1f s\n",
              f.name, static_cast<unsigned long long>(t.checked),
              static_cast<unsigned long long>(t.slow),
              static_cast<unsigned long long>(t.mismatches), seconds);
  std::printf("     without the rounding test %llu would be wrong; %s is wrong for %llu\n",
              static_cast<unsigned long long>(t.narrow_wrong), f.float_name,
              static_cast<unsigned long long>(t.float_wrong));
  if (t.no_reference != 0) {
    std::printf("     %llu inputs had no reference (160-bit value on a midpoint)\n",
                static_cast<unsigned long long>(t.no_reference));
  }
  std::fflush(stdout);
}

// ---- The sampled inputs -------------------------------------------------------------------------

// For every exponent field of a finite Real (0 for the subnormals and zeros, up to 254) and every
// sign in the domain: the significands 0, 1, the middle, the largest, and 124 drawn from a fixed
// seed, so that the run is the same every time.
std::vector<std::uint32_t> spread_over_exponents(const Function& f) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::uint32_t> significand(0, 0x7FFFFF);
  std::vector<std::uint32_t> patterns;
  const int signs = f.negative_arguments ? 2 : 1;
  for (int sign = 0; sign < signs; ++sign) {
    for (std::uint32_t exponent = 0; exponent <= 254; ++exponent) {
      const std::uint32_t base = (static_cast<std::uint32_t>(sign) << 31) | (exponent << 23);
      for (std::uint32_t m : {0u, 1u, 0x400000u, 0x7FFFFFu}) {
        patterns.push_back(base | m);
      }
      for (int k = 0; k < 124; ++k) {
        patterns.push_back(base | significand(random));
      }
    }
  }
  if (!f.negative_arguments) {
    patterns.push_back(0x80000000);  // -0
  }
  return patterns;
}

// Checks the table: the project's result, its slow path and today's MPFR must all be the recorded
// Real.
std::uint64_t check_table(const Function& f, std::uint64_t& rows) {
  Reference reference;
  std::uint64_t wrong = 0;
  for (const HardInput& h : HARD_INPUTS) {
    if (std::strcmp(h.function, f.name) != 0) {
      continue;
    }
    ++rows;
    const Real x = real_of(h.input);
    const std::uint32_t got = bits(f.correctly_rounded(x));
    const std::uint32_t slow = bits(f.slow(x));
    const std::optional<Real> want = reference(f, x);
    if (got != h.result || slow != h.result || !want || bits(*want) != h.result) {
      ++wrong;
      std::fprintf(stderr,
                   "TABLE %s(0x%08X): table 0x%08X, got 0x%08X, slow path 0x%08X, MPFR 0x%08X\n",
                   f.name, h.input, h.result, got, slow, want ? bits(*want) : 0xFFFFFFFFu);
    }
  }
  return wrong;
}

// ---- Writing the table --------------------------------------------------------------------------

bool write_table(const std::string& path, std::vector<HardInput> hard) {
  // In the order of FUNCTIONS, then by input.
  const auto rank = [](const char* name) {
    return std::find_if(std::begin(FUNCTIONS), std::end(FUNCTIONS),
                        [name](const Function& f) { return std::strcmp(f.name, name) == 0; }) -
           std::begin(FUNCTIONS);
  };
  std::sort(hard.begin(), hard.end(), [&rank](const HardInput& a, const HardInput& b) {
    return rank(a.function) != rank(b.function) ? rank(a.function) < rank(b.function)
                                                : a.input < b.input;
  });
  std::ofstream out(path);
  out << "// Hard inputs found by verify_rounding --exhaustive with " << libc_version() << ", MPFR "
      << mpfr_get_version() << ".\n"
      << "// One row an input: function, input bits, the correctly rounded result bits, and why "
         "it\n"
      << "// is hard: SLOW_PATH, the rounding test sent it to MPFR; NARROW_WRONG, the narrowed\n"
      << "// fast-path double alone would have been wrong. Generated; do not edit by hand.\n"
      << "// clang-format off\n";
  char line[128];
  for (const HardInput& h : hard) {
    std::snprintf(line, sizeof line, "{\"%s\", 0x%08X, 0x%08X, %s},  // %.9g\n", h.function,
                  h.input, h.result,
                  h.hardness == (SLOW_PATH | NARROW_WRONG) ? "SLOW_PATH | NARROW_WRONG"
                  : h.hardness == SLOW_PATH                ? "SLOW_PATH"
                                                           : "NARROW_WRONG",
                  static_cast<double>(real_of(h.input)));
    out << line;
  }
  out << "// clang-format on\n";
  return static_cast<bool>(out);
}

int usage() {
  std::fprintf(stderr,
               "usage: verify_rounding [--sampled | --exhaustive [--write-hard FILE]]\n"
               "                       [--threads N] [--only atan|cos|pow]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sampled") {
      options.exhaustive = false;
    } else if (arg == "--exhaustive") {
      options.exhaustive = true;
    } else if (arg == "--threads" && i + 1 < argc) {
      options.threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--only" && i + 1 < argc) {
      const std::string_view which = argv[++i];
      const auto found = std::find_if(std::begin(FUNCTIONS), std::end(FUNCTIONS),
                                      [which](const Function& f) { return which == f.name; });
      if (found == std::end(FUNCTIONS)) {
        return usage();
      }
      options.only = found->name;
    } else if (arg == "--write-hard" && i + 1 < argc) {
      options.write_hard = argv[++i];
    } else {
      return usage();
    }
  }
  if (options.threads == 0) {
    options.threads = std::max(1u, std::thread::hardware_concurrency());
  }
  if (mpfr_buildopt_tls_p() == 0 && options.threads > 1) {
    // The reference's MPFR state would be shared between the threads.
    std::printf("MPFR is not thread-safe here: running on one thread\n");
    options.threads = 1;
  }
  std::printf("verify_rounding: %s, %u threads, %s, MPFR %s\n",
              options.exhaustive ? "exhaustive" : "sampled", options.threads,
              libc_version().c_str(), mpfr_get_version());
  std::fflush(stdout);

  bool all_good = true;
  Tally everything;
  for (const Function& f : FUNCTIONS) {
    if (options.only != nullptr && std::strcmp(options.only, f.name) != 0) {
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    Inputs inputs = whole_domain(f);
    if (!options.exhaustive) {
      inputs.list = spread_over_exponents(f);
      inputs.count = inputs.list.size();
    }
    Tally tally = check(f, inputs, options.threads, options.exhaustive);
    std::uint64_t rows = 0;
    std::uint64_t table_wrong = 0;
    if (!options.exhaustive) {
      table_wrong = check_table(f, rows);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    print_tally(f, tally, seconds);
    if (!options.exhaustive) {
      std::printf("     hard-input table: %llu rows, %llu wrong\n",
                  static_cast<unsigned long long>(rows),
                  static_cast<unsigned long long>(table_wrong));
    }
    all_good = all_good && tally.mismatches == 0 && tally.no_reference == 0 && table_wrong == 0;
    everything.add(tally);
  }
  if (!options.write_hard.empty()) {
    if (!write_table(options.write_hard, everything.hard)) {
      std::fprintf(stderr, "verify_rounding: cannot write %s\n", options.write_hard.c_str());
      return 2;
    }
    std::printf("%zu hard inputs written to %s\n", everything.hard.size(),
                options.write_hard.c_str());
  }
  std::printf("%s\n", all_good ? "all results correctly rounded" : "FAILED");
  return all_good ? 0 : 1;
}
