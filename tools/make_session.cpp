// make_session PASSES SEED: writes a piped session of PASSES passes to standard output, the same
// bytes for the same arguments on every machine (the generator is std::mt19937_64, whose output
// the language fixes, and every number is built from its digits, never printed from a float).
//
// A pass is one coefficient line and the answer to the question. The lines are varied the way
// scripted input is: integers, decimals of up to seven significant digits, numbers with an
// exponent from 1E-8 to 1E8, near-degenerate equations (a double or triple root, or two roots
// close together), about 2 % refused lines (each followed by a good one) and about 2 % a = 0.
// The answers are y, Y or yes, now and then behind keys that the question ignores; the last is n.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

class Session {
 public:
  explicit Session(std::uint64_t seed) : bits_(seed) {}

  // A whole number in [0, n); the slight bias of the remainder does not matter here, and unlike
  // the library's distributions it is the same everywhere.
  std::uint64_t below(std::uint64_t n) { return bits_() % n; }
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(hi - lo + 1)));
  }
  bool chance(unsigned per_mille) { return below(1000) < per_mille; }

  // Up to seven significant digits with the point anywhere, or none: "-0.00304", "12.5", "7".
  std::string decimal() {
    const int digits = static_cast<int>(between(1, 7));
    std::string text = std::to_string(between(0, power_of_ten(digits) - 1));
    const int point = static_cast<int>(between(0, digits));  // digits behind the point
    if (point > 0) {
      if (static_cast<int>(text.size()) <= point) {
        text.insert(0, static_cast<std::size_t>(point + 1) - text.size(), '0');
      }
      text.insert(text.size() - static_cast<std::size_t>(point), ".");
    }
    return (chance(500) ? "-" : "") + text;
  }

  // d.dddddd (one to seven digits) with an exponent from -8 to 8: "4.25e-3", "-1.5E+07", "9e8".
  std::string with_exponent() {
    const int digits = static_cast<int>(between(1, 7));
    std::string text = std::to_string(between(power_of_ten(digits - 1), power_of_ten(digits) - 1));
    if (digits > 1) {
      text.insert(1, ".");
    }
    const std::int64_t exponent = between(-8, 8);
    text += chance(500) ? "e" : "E";
    if (exponent >= 0 && chance(300)) {
      text += '+';
    }
    if (exponent < 0) {
      text += '-';
    }
    if (chance(200)) {
      text += '0';  // "e05"
    }
    text += std::to_string(exponent < 0 ? -exponent : exponent);
    return (chance(500) ? "-" : "") + text;
  }

  std::string number() {
    const std::uint64_t kind = below(100);
    if (kind < 35) {
      return std::to_string(between(-50, 50));
    }
    if (kind < 70) {
      return decimal();
    }
    return with_exponent();
  }

  // a (x - r1)(x - r2)(x - r3) with whole roots of which two or all three coincide, or with two
  // roots a thousandth apart: the discriminant is zero or close to it. The coefficients are
  // computed exactly in thousandths of the roots and written as decimals.
  std::string near_degenerate() {
    const std::int64_t a = between(1, 9) * (chance(500) ? 1 : -1);
    const std::uint64_t kind = below(3);
    std::int64_t r[3] = {between(-9, 9) * 1000, 0, between(-9, 9) * 1000};
    r[1] = kind == 0 ? r[0] + 1 : r[0];
    if (kind == 2) {
      r[2] = r[0];
    }
    return std::to_string(a) + "," + thousandths(-a * (r[0] + r[1] + r[2]), 1) + "," +
           thousandths(a * (r[0] * r[1] + r[0] * r[2] + r[1] * r[2]), 2) + "," +
           thousandths(-a * r[0] * r[1] * r[2], 3);
  }

  std::string refused() {
    static constexpr std::string_view LINES[] = {
        "1,2",        "x,1,2,3",     "",       "1,2,3,4,5",      " , , , ",
        "1e99,1,1,1", "1,2,3,1e-60", "1,,2,3", "\x01\xff,1,2,3", "1 2 3 4",
    };
    return std::string(LINES[below(std::size(LINES))]);
  }

  std::string four_numbers() {
    std::string line = number();
    for (int i = 0; i < 3; ++i) {
      line += chance(50) ? ", " : ",";
      line += number();
    }
    return line;
  }

  std::string answer() {
    static constexpr std::string_view ANSWERS[] = {"y", "Y", "yes", "y", "x\ny", "q y"};
    return std::string(ANSWERS[below(std::size(ANSWERS))]);
  }

  void write_pass(bool last) {
    const std::uint64_t kind = below(1000);
    std::string text;
    if (kind < 20) {
      text = refused() + "\n" + four_numbers();
    } else if (kind < 40) {
      text = "0," + number() + "," + number() + "," + number();
    } else if (kind < 100) {
      text = near_degenerate();
    } else {
      text = four_numbers();
    }
    text += '\n';
    text += last ? "n" : answer();
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
  }

 private:
  // value / 1000^power as a decimal without trailing zeros: thousandths(-12500, 1) is "-12.5".
  static std::string thousandths(std::int64_t value, int power) {
    const int places = 3 * power;
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) <= places) {
      digits.insert(0, static_cast<std::size_t>(places + 1) - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
    while (digits.back() == '0') {
      digits.pop_back();
    }
    if (digits.back() == '.') {
      digits.pop_back();
    }
    return (value < 0 ? "-" : "") + digits;
  }

  static std::int64_t power_of_ten(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) {
      p *= 10;
    }
    return p;
  }

  std::mt19937_64 bits_;
};

bool parse_count(const char* text, std::uint64_t& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return *text >= '0' && *text <= '9' && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t passes = 0;
  std::uint64_t seed = 0;
  if (argc != 3 || !parse_count(argv[1], passes) || !parse_count(argv[2], seed) || passes == 0) {
    std::fprintf(stderr, "usage: make_session PASSES SEED  (PASSES >= 1, SEED a whole number)\n");
    return 2;
  }
  Session session(seed);
  for (std::uint64_t i = 0; i < passes; ++i) {
    session.write_pass(i + 1 == passes);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
