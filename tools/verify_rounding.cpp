// verify_rounding: checks real_atan, real_cos and real_pow_one_third bit for bit against MPFR, and
// writes their exception tables.
//
//   verify_rounding [--sampled]      inputs spread over every binary32 exponent, and every row of
//                                    the exception tables; a second or two
//   verify_rounding --exhaustive     every finite binary32 input of atan and cos, every finite
//                                    input >= 0 of the power (both zeros); minutes on many cores
//   verify_rounding --find-exceptions DIR
//                                    every input of the domain through the rounding test, MPFR
//                                    for those it refuses; writes DIR/<function>_exceptions.hpp
//   options: --threads N (default: all cores), --only atan|cos|pow
//
// It prints, per function, the inputs checked, how many the rounding test refused, the mismatches
// and the time, and exits with status 1 when any result differs from MPFR's, when a refused
// input has no row in the exception table, or when a row is wrong or never used. It also counts
// where the narrowed fast-path double alone (without the rounding test) and the platform's float
// function would have been wrong.
//
// The reference is computed apart from the exception tables and the rounding test: MPFR at 24
// bits in its default, wide exponent range is the correctly rounded Real whenever that value is at
// least 2^-126 (a normal Real; a true value just below 2^-126 that rounds up to it at 24 bits
// rounds up to it in binary32 too). Below, the subnormal grid is coarser than 24 bits, so the
// value is taken at 160 bits and rounded to a Real by mpfr_get_flt. Rounding twice is exact here
// unless the 160-bit value is itself a midpoint between two Reals: a midpoint strictly between the
// true value and its 160-bit rounding would be a 160-bit number nearer to the true value. That
// case is checked for and reported as a failure.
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
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "arithmetic/arithmetic.hpp"
#include "arithmetic/atan_exceptions.hpp"
#include "arithmetic/cos_exceptions.hpp"
#include "arithmetic/pow_one_third_exceptions.hpp"
#include "arithmetic/rounding.hpp"
#include "progress.hpp"

#ifdef __GLIBC__
#include <gnu/libc-version.h>
#endif

namespace {

using cubic::Real;
using cubic::detail::Exception;

// ---- The functions under test and their neighbours ----------------------------------------------

// One function under test: everything the proof needs to know of it.
struct Function {
  const char* name;                         // in --only and the output
  const char* file;                         // its exception table: arithmetic/<file>.hpp
  const char* table;                        // the table's name there
  Real (*correctly_rounded)(Real);          // the project's function, real_*
  double (*fast_double)(Real);              // its fast path's double, before the rounding test
  std::span<const Exception> exceptions;    // its exception table
  int (*reference)(mpfr_ptr, mpfr_srcptr);  // MPFR's function, rounding to nearest
  bool negative_arguments;                  // the domain: every finite Real, or x >= 0 and -0
  bool zero_bypasses_paths;                 // +-0 is answered before the fast path
  Real (*platform_float)(Real);             // the platform's own float function
  const char* float_name;
};

int mpfr_pow_one_third(mpfr_ptr result, mpfr_srcptr argument) {
  MPFR_DECL_INIT(exponent, 24);
  mpfr_set_flt(exponent, cubic::ONE_THIRD, MPFR_RNDN);  // exact: 11184811 / 2^25
  return mpfr_pow(result, argument, exponent, MPFR_RNDN);
}

const Function FUNCTIONS[] = {
    {"atan", "atan_exceptions", "ATAN_EXCEPTIONS", cubic::real_atan,
     cubic::detail::fast_double_atan, cubic::detail::ATAN_EXCEPTIONS,
     [](mpfr_ptr r, mpfr_srcptr x) { return mpfr_atan(r, x, MPFR_RNDN); }, true, false,
     [](Real x) { return std::atan(x); }, "atanf"},
    {"cos", "cos_exceptions", "COS_EXCEPTIONS", cubic::real_cos, cubic::detail::fast_double_cos,
     cubic::detail::COS_EXCEPTIONS,
     [](mpfr_ptr r, mpfr_srcptr x) { return mpfr_cos(r, x, MPFR_RNDN); }, true, false,
     [](Real x) { return std::cos(x); }, "cosf"},
    {"pow", "pow_one_third_exceptions", "POW_ONE_THIRD_EXCEPTIONS", cubic::real_pow_one_third,
     cubic::detail::fast_double_pow_one_third, cubic::detail::POW_ONE_THIRD_EXCEPTIONS,
     mpfr_pow_one_third, false, true, [](Real x) { return std::pow(x, cubic::ONE_THIRD); },
     "powf(x, ONE_THIRD)"},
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

// Whether the rounding test refuses the fast path's double for x.
bool refused(const Function& f, Real x) {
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

bool in_table(const Function& f, std::uint32_t input) {
  return std::binary_search(
      f.exceptions.begin(), f.exceptions.end(), Exception{input, 0},
      [](const Exception& a, const Exception& b) { return a.input < b.input; });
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

enum class Mode { Sampled, Exhaustive, FindExceptions };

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

// An input that the rounding test refuses, for a new exception table.
struct Refused {
  std::uint32_t input;
  std::uint32_t result;  // the correctly rounded Real, from MPFR
  bool narrow_wrong;     // the narrowed fast-path double alone is not that Real
};

struct Tally {
  std::uint64_t checked = 0;
  std::uint64_t refused = 0;
  std::uint64_t not_in_table = 0;  // refused, but the exception table has no row for it
  std::uint64_t mismatches = 0;
  std::uint64_t narrow_wrong = 0;
  std::uint64_t float_wrong = 0;
  std::uint64_t no_reference = 0;  // 160-bit midpoints: the reference could not decide
  std::vector<Refused> found;

  void add(const Tally& other) {
    checked += other.checked;
    refused += other.refused;
    not_in_table += other.not_in_table;
    mismatches += other.mismatches;
    narrow_wrong += other.narrow_wrong;
    float_wrong += other.float_wrong;
    no_reference += other.no_reference;
    found.insert(found.end(), other.found.begin(), other.found.end());
  }
};

struct Options {
  Mode mode = Mode::Sampled;
  unsigned threads = 0;
  const char* only = nullptr;  // Function::name
  std::string directory;       // of the exception tables written
};

constexpr std::uint64_t CHUNK = 1 << 16;
constexpr int MAX_REPORTED = 20;  // mismatches printed one by one, per function

// One input. When finding exceptions, the reference runs only for the inputs that are refused.
void check_one(const Function& f, std::uint32_t pattern, Mode mode, Reference& reference,
               Tally& tally, std::atomic<int>& reported, std::mutex& mutex) {
  const Real x = real_of(pattern);
  const bool is_refused = refused(f, x);
  ++tally.checked;
  if (mode == Mode::FindExceptions && !is_refused) {
    return;
  }
  const std::optional<Real> want = reference(f, x);
  if (!want) {
    ++tally.no_reference;
    return;
  }
  const bool narrow_wrong = bits(narrowed_fast_double(f, x)) != bits(*want);
  tally.refused += is_refused;
  tally.narrow_wrong += narrow_wrong;
  if (is_refused) {
    tally.found.push_back({pattern, bits(*want), narrow_wrong});
    tally.not_in_table += !in_table(f, pattern);
  }
  if (mode == Mode::FindExceptions) {
    return;
  }
  tally.float_wrong += bits(f.platform_float(x)) != bits(*want);
  const Real got = f.correctly_rounded(x);
  if (bits(got) != bits(*want)) {
    ++tally.mismatches;
    if (reported.fetch_add(1) < MAX_REPORTED) {
      const std::lock_guard<std::mutex> guard(mutex);
      std::fprintf(stderr, "\nMISMATCH %s(0x%08X = %.9g): got 0x%08X (%.9g), MPFR 0x%08X (%.9g)\n",
                   f.name, pattern, x, bits(got), got, bits(*want), *want);
    }
  }
}

Tally check(const Function& f, const Inputs& inputs, Mode mode, unsigned threads) {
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
        check_one(f, inputs.list.empty() ? domain_pattern(i) : inputs.list[i], mode, reference,
                  tally, reported, mutex);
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
  if (mode == Mode::Exhaustive) {
    cubic::tools::show_progress(f.name, inputs.count, done);
  }
  for (std::thread& t : pool) {
    t.join();
  }
  std::sort(total.found.begin(), total.found.end(),
            [](const Refused& a, const Refused& b) { return a.input < b.input; });
  return total;
}

void print_tally(const Function& f, const Tally& t, Mode mode, double seconds) {
  std::printf("%-4s %10llu inputs checked, %6llu refused by the rounding test", f.name,
              static_cast<unsigned long long>(t.checked),
              static_cast<unsigned long long>(t.refused));
  if (mode != Mode::FindExceptions) {
    std::printf(", %llu mismatches", static_cast<unsigned long long>(t.mismatches));
  }
  std::printf(", %.1f s\n", seconds);
  if (mode != Mode::FindExceptions) {
    std::printf("     without the rounding test %llu would be wrong; %s is wrong for %llu\n",
                static_cast<unsigned long long>(t.narrow_wrong), f.float_name,
                static_cast<unsigned long long>(t.float_wrong));
  }
  if (t.not_in_table != 0) {
    std::printf("     %llu refused inputs have no row in %s\n",
                static_cast<unsigned long long>(t.not_in_table), f.table);
  }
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

// Checks the exception table row by row: sorted, each input refused by the rounding test (else
// the row is never read), and the project's result and MPFR's both the recorded Real.
std::uint64_t check_table(const Function& f) {
  Reference reference;
  std::uint64_t wrong = 0;
  for (std::size_t i = 0; i < f.exceptions.size(); ++i) {
    const Exception& row = f.exceptions[i];
    const Real x = real_of(row.input);
    const std::uint32_t got = bits(f.correctly_rounded(x));
    const std::optional<Real> want = reference(f, x);
    const bool sorted = i == 0 || f.exceptions[i - 1].input < row.input;
    if (!sorted || !refused(f, x) || got != row.result || !want || bits(*want) != row.result) {
      ++wrong;
      std::fprintf(stderr, "ROW %s(0x%08X): table 0x%08X, got 0x%08X, MPFR 0x%08X%s%s\n", f.name,
                   row.input, row.result, got, want ? bits(*want) : 0xFFFFFFFFu,
                   sorted ? "" : ", out of order", refused(f, x) ? "" : ", never refused");
    }
  }
  return wrong;
}

// ---- Writing a table ----------------------------------------------------------------------------

bool write_table(const Function& f, const std::string& directory, const Tally& t) {
  const std::string path = directory + "/" + f.file + ".hpp";
  const std::string_view suffix = "_exceptions";  // the file is named after the function
  const std::string function(f.file, std::strlen(f.file) - suffix.size());
  std::ofstream out(path);
  out << "// Generated by tools/verify_rounding --find-exceptions (MPFR " << mpfr_get_version()
      << "); do not edit by hand.\n"
      << "// The inputs of real_" << function
      << " for which the rounding test refuses the fast path,\n"
      << "// with their correctly rounded results, sorted by input. \"narrowed wrong\": the\n"
      << "// narrowed fast-path double is not that result.\n"
      << "#pragma once\n\n#include <array>\n\n#include \"arithmetic/rounding.hpp\"\n\n"
      << "namespace cubic::detail {\n\n// clang-format off\n"
      << "inline constexpr std::array<Exception, " << t.found.size() << "> " << f.table
      << " = {{\n";
  char line[128];
  for (const Refused& r : t.found) {
    std::snprintf(line, sizeof line, "    {0x%08X, 0x%08X},  // %.9g -> %.9g%s\n", r.input,
                  r.result, static_cast<double>(real_of(r.input)),
                  static_cast<double>(real_of(r.result)), r.narrow_wrong ? ", narrowed wrong" : "");
    out << line;
  }
  out << "}};\n// clang-format on\n\n}  // namespace cubic::detail\n";
  if (out) {
    std::printf("     %zu exceptions written to %s\n", t.found.size(), path.c_str());
  }
  return static_cast<bool>(out);
}

int usage() {
  std::fprintf(stderr,
               "usage: verify_rounding [--sampled | --exhaustive | --find-exceptions DIR]\n"
               "                       [--threads N] [--only atan|cos|pow]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sampled") {
      options.mode = Mode::Sampled;
    } else if (arg == "--exhaustive") {
      options.mode = Mode::Exhaustive;
    } else if (arg == "--find-exceptions" && i + 1 < argc) {
      options.mode = Mode::FindExceptions;
      options.directory = argv[++i];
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
  const char* mode_name = options.mode == Mode::Sampled      ? "sampled"
                          : options.mode == Mode::Exhaustive ? "exhaustive"
                                                             : "finding exceptions";
  std::printf("verify_rounding: %s, %u threads, %s, MPFR %s\n", mode_name, options.threads,
              libc_version().c_str(), mpfr_get_version());
  std::fflush(stdout);

  bool all_good = true;
  for (const Function& f : FUNCTIONS) {
    if (options.only != nullptr && std::strcmp(options.only, f.name) != 0) {
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    Inputs inputs = whole_domain(f);
    if (options.mode == Mode::Sampled) {
      inputs.list = spread_over_exponents(f);
      inputs.count = inputs.list.size();
    }
    const Tally tally = check(f, inputs, options.mode, options.threads);
    std::uint64_t table_wrong = 0;
    if (options.mode == Mode::Sampled) {
      table_wrong = check_table(f);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    print_tally(f, tally, options.mode, seconds);
    if (options.mode == Mode::Sampled) {
      std::printf("     exception table: %zu rows, %llu wrong\n", f.exceptions.size(),
                  static_cast<unsigned long long>(table_wrong));
    }
    if (options.mode == Mode::FindExceptions) {
      all_good = write_table(f, options.directory, tally) && all_good;
      all_good = all_good && tally.no_reference == 0;
    } else {
      all_good = all_good && tally.mismatches == 0 && tally.no_reference == 0 &&
                 tally.not_in_table == 0 && table_wrong == 0;
    }
  }
  std::printf("%s\n", all_good
                          ? (options.mode == Mode::FindExceptions ? "exception tables written"
                                                                  : "all results correctly rounded")
                          : "FAILED");
  return all_good ? 0 : 1;
}
