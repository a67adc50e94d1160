// The text report: one layout a pattern, the same for both solvers' answers.
#include "report/report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "screen.hpp"

namespace cubic {
namespace {

PrintedNumber number(const char* text) {
  // "-12.5" and the like, as a test writes them: the sign, then the digits around the point.
  PrintedNumber n;
  std::string digits;
  long exponent = -1;
  bool seen_point = false;
  const bool negative = text[0] == '-';
  for (const char* at = negative ? text + 1 : text; *at != '\0'; ++at) {
    if (*at == '.') {
      seen_point = true;
    } else if (digits.empty() && *at == '0') {
      exponent -= seen_point ? 1 : 0;
    } else {
      digits += *at;
      exponent += seen_point ? 0 : 1;
    }
  }
  n.set(negative, digits.empty() ? 0 : exponent, digits);
  return n;
}

Answer answer(Pattern pattern, const char* v0, const char* v1 = "0", const char* v2 = "0") {
  Answer a;
  a.pattern = pattern;
  a.values = {number(v0), number(v1), number(v2)};
  return a;
}

std::string screen_of(const Answer& a) {
  testing::Screen screen;
  write_report(screen.console(), a);
  return screen.text();
}

TEST(TextReport, LaysOutEachPatternOnItsLines) {
  struct Case {
    Answer answer;
    const char* screen;
  };
  const Case cases[] = {
      {answer(Pattern::ThreeSeparate, "-0.87298", "6.87298", "1"),
       "three separate real roots:\n"
       "x1=-0.87298   x2= 6.87298   x3= 1\n"},
      {answer(Pattern::Triple, "2"),
       "three identical real roots:\n"
       "x1=x2=x3= 2\n"},
      {answer(Pattern::SeparateAndDouble, "-2", "1"),
       "1 separate and 2 identical real roots:\n"
       "x1=-2         x2=x3= 1\n"},
      {answer(Pattern::ComplexPair, "2", "-1", "1.732051"),
       "1 real and 2 complex roots:\n"
       "x1  = 2\n"
       "x2,3=-1 +/- i * 1.732051\n"},
      // A value longer than a zone still leaves a space before the next label.
      {answer(Pattern::ThreeSeparate, "-0.00001234567", "12345.67", "-1234567"),
       "three separate real roots:\n"
       "x1=-0.00001234567           x2= 12345.67  x3=-1234567\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screen_of(c.answer), c.screen);
  }
}

// Beyond seven digits each root has a line of its own; the pair's parts stay on theirs.
TEST(TextReport, GivesLongValuesALineEach) {
  struct Case {
    Answer answer;
    const char* screen;
  };
  const auto long_answer = [](Answer a) {
    a.digits = 30;
    return a;
  };
  const Case cases[] = {
      {long_answer(answer(Pattern::ThreeSeparate, "-1.00000000000000000000000000001",
                          "3.14159265358979323846264338328", "2")),
       "three separate real roots:\n"
       "x1=-1.00000000000000000000000000001\n"
       "x2= 3.14159265358979323846264338328\n"
       "x3= 2\n"},
      {long_answer(answer(Pattern::SeparateAndDouble, "-2.00000000000000000000000000001",
                          "1.000000000000000000000000000005")),
       "1 separate and 2 identical real roots:\n"
       "x1=-2.00000000000000000000000000001\n"
       "x2=x3= 1.000000000000000000000000000005\n"},
      {long_answer(answer(Pattern::Triple, "0.333333333333333333333333333333")),
       "three identical real roots:\n"
       "x1=x2=x3= 0.333333333333333333333333333333\n"},
      {long_answer(answer(Pattern::ComplexPair, "2", "-1", "1.73205080756887729352744634151")),
       "1 real and 2 complex roots:\n"
       "x1  = 2\n"
       "x2,3=-1 +/- i * 1.73205080756887729352744634151\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screen_of(c.answer), c.screen);
  }
}

TEST(TextReport, NamesTheFaultOfAnEquationWithoutAnswer) {
  EXPECT_EQ(fault_text(Fault::OutOfRange), "coefficients out of range");
}

// For machines: by real part, then by imaginary part, each distinct root once with how often it
// counts, whatever order the solver gave them in.
TEST(OrderedRoots, SortsByRealThenImaginaryPartWithMultiplicities) {
  struct Case {
    Answer answer;
    const char* expected;  // re/im*multiplicity, one after the other
  };
  const Case cases[] = {
      {answer(Pattern::ThreeSeparate, "1", "3", "2"), "1/0*1 2/0*1 3/0*1"},
      {answer(Pattern::ThreeSeparate, "-10.00232", "-6", "-9.99768"),
       "-10.00232/0*1 -9.99768/0*1 -6/0*1"},
      {answer(Pattern::Triple, "-2"), "-2/0*3"},
      {answer(Pattern::SeparateAndDouble, "-2", "1"), "-2/0*1 1/0*2"},
      {answer(Pattern::SeparateAndDouble, "2", "-1"), "-1/0*2 2/0*1"},
      {answer(Pattern::ComplexPair, "2", "-1", "1.732051"), "-1/-1.732051*1 -1/1.732051*1 2/0*1"},
      {answer(Pattern::ComplexPair, "-1", "0.5", "0.8660254"),
       "-1/0*1 0.5/-0.8660254*1 0.5/0.8660254*1"},
      // A real root at the pair's real part: between the pair's two halves.
      {answer(Pattern::ComplexPair, "1", "1", "0.001"), "1/-0.001*1 1/0*1 1/0.001*1"},
  };
  for (const Case& c : cases) {
    std::array<Root, 3> roots{};
    const std::size_t count = ordered_roots(c.answer, roots);
    std::string shown;
    for (std::size_t k = 0; k < count; ++k) {
      const auto text = [](const PrintedNumber& n) {
        const std::string t = format_printed(n);
        return t[0] == ' ' ? t.substr(1) : t;
      };
      shown +=
          (k > 0 ? " " : "") + text(*roots[k].re) + "/" +
          (roots[k].im == nullptr ? "0" : (roots[k].negative_im ? "-" : "") + text(*roots[k].im)) +
          "*" + std::to_string(roots[k].multiplicity);
    }
    EXPECT_EQ(shown, c.expected);
  }
}

}  // namespace
}  // namespace cubic
