// The text report: one layout a pattern, the same for both solvers' answers; and the JSON lines.
#include "report/report.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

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

// ---- The JSON lines
// ------------------------------------------------------------------------------

std::string json_root(const std::string& re, const std::string& im, int multiplicity) {
  return "{\"re\":\"" + re + "\",\"im\":\"" + im +
         "\",\"multiplicity\":" + std::to_string(multiplicity) + "}";
}

std::string json_line(long line, const std::string& input, bool exact, int digits,
                      const char* pattern, const std::vector<std::string>& roots) {
  std::string text = "{\"line\":" + std::to_string(line) + ",\"input\":\"" + input +
                     "\",\"exact\":" + (exact ? "true" : "false") +
                     ",\"digits\":" + std::to_string(digits) + ",\"pattern\":\"" + pattern +
                     "\",\"roots\":[";
  for (std::size_t k = 0; k < roots.size(); ++k) {
    text += (k > 0 ? "," : "") + roots[k];
  }
  return text + "]}\n";
}

Answer reals(Pattern pattern, Real v0, Real v1 = 0, Real v2 = 0) {
  Answer a;
  a.pattern = pattern;
  a.values = {printed_real(v0), printed_real(v1), printed_real(v2)};
  return a;
}

// Each value as the text report prints it, without its sign's position: a pair's parts in both
// of its roots (the conjugate's imaginary part negated), whether the value is a Real of the
// default mode or has digits beyond seven, and whichever of the roots comes first.
TEST(JsonLines, GivesEachRootTheValuesTheReportPrints) {
  const std::string third = "0.333333333333333333333333333333";
  const std::string root3 = "1.73205080756887729352744634151";
  const std::string tenth = "-1.00000000000000000000000000001e-10";
  const auto exact = [](Answer a, int digits) {
    a.digits = digits;
    return a;
  };
  struct Case {
    Answer answer;
    bool exact;
    std::string line;
  };
  const Case cases[] = {
      {reals(Pattern::ThreeSeparate, 3, -1.5f, 0.25f), false,
       json_line(1, "e", false, 7, "distinct",
                 {json_root("-1.5", "0", 1), json_root("0.25", "0", 1), json_root("3", "0", 1)})},
      {reals(Pattern::Triple, -1e10f), false,
       json_line(1, "e", false, 7, "triple", {json_root("-1e+10", "0", 3)})},
      // A negative zero (here the double root) prints as zero.
      {reals(Pattern::SeparateAndDouble, 2, -0.0f), false,
       json_line(1, "e", false, 7, "double", {json_root("0", "0", 2), json_root("2", "0", 1)})},
      {reals(Pattern::ComplexPair, -2.5f, 0.25f, 1.5f), false,
       json_line(
           1, "e", false, 7, "complex",
           {json_root("-2.5", "0", 1), json_root("0.25", "-1.5", 1), json_root("0.25", "1.5", 1)})},
      {reals(Pattern::ComplexPair, 1e10f, -0.00001234567f, 1e-7f), false,
       json_line(1, "e", false, 7, "complex",
                 {json_root("-0.00001234567", "-1e-07", 1), json_root("-0.00001234567", "1e-07", 1),
                  json_root("1e+10", "0", 1)})},
      // A pair on the imaginary axis keeps the zero unsigned in both roots.
      {reals(Pattern::ComplexPair, -1, 0, 2), false,
       json_line(1, "e", false, 7, "complex",
                 {json_root("-1", "0", 1), json_root("0", "-2", 1), json_root("0", "2", 1)})},
      // A real root at the pair's real part stands between the pair's halves.
      {answer(Pattern::ComplexPair, "1", "1", "0.001"), true,
       json_line(
           1, "e", true, 7, "complex",
           {json_root("1", "-0.001", 1), json_root("1", "0", 1), json_root("1", "0.001", 1)})},
      {exact(answer(Pattern::Triple, third.c_str()), 30), true,
       json_line(1, "e", true, 30, "triple", {json_root(third, "0", 3)})},
      {exact(answer(Pattern::ComplexPair, "2", "-1", root3.c_str()), 30), true,
       json_line(
           1, "e", true, 30, "complex",
           {json_root("-1", "-" + root3, 1), json_root("-1", root3, 1), json_root("2", "0", 1)})},
      {exact(answer(Pattern::ComplexPair, "-3", ("-" + third).c_str(), root3.c_str()), 30), true,
       json_line(1, "e", true, 30, "complex",
                 {json_root("-3", "0", 1), json_root("-" + third, "-" + root3, 1),
                  json_root("-" + third, root3, 1)})},
  };
  for (const Case& c : cases) {
    testing::Screen screen;
    JsonLines json(screen.console());
    json.write_answer(1, "e", c.exact, c.answer);
    EXPECT_EQ(screen.text(), c.line);
  }
  // A value in the exponent form beyond the short form's digits.
  Answer small;
  small.pattern = Pattern::Triple;
  small.digits = 30;
  small.values[0].set(true, -10, "100000000000000000000000000001");
  testing::Screen screen;
  JsonLines json(screen.console());
  json.write_answer(1, "e", true, small);
  EXPECT_EQ(screen.text(), json_line(1, "e", true, 30, "triple", {json_root(tenth, "0", 3)}));
}

// Every character that JSON escapes, at each place of lines from empty to beyond two of the
// sixteen bytes that are tested at once, alone and with a second one at the end.
TEST(JsonLines, EscapesTheInputWhereverItsCharactersStand) {
  struct Piece {
    const char* bytes;
    const char* escaped;
  };
  const Piece pieces[] = {
      {"\"", "\\\""},
      {"\\", "\\\\"},
      {"\t", "\\t"},
      {"\n", "\\n"},
      {"\x01", "\\u0001"},
      {"\x1f", "\\u001F"},
      {"\x7f", "\\u007F"},
      {"\xc3\xa9", "\\u00E9"},
      {"\xe2\x80\xae", "\\u202E"},
      {"\xf0\x9f\x98\x80", "\\uD83D\\uDE00"},
      {"\xff", "\\\\xFF"},
      {"\xe2\x80", "\\\\xE2\\\\x80"},
      {" ", " "},
      {"~", "~"},  // the first and the last that go as they are
  };
  const std::string plain = "1,2.5e-3,-4,+6 1,2.5E-3,-4,+6 1,2.5e3,-4,";
  testing::Screen screen;
  JsonLines json(screen.console());
  std::vector<std::string> expected;
  for (std::size_t size = 0; size <= plain.size(); ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      for (const Piece& piece : pieces) {
        for (const bool second : {false, true}) {
          std::string input = plain.substr(0, size);
          input.insert(at, piece.bytes);
          std::string escaped = plain.substr(0, size);
          escaped.insert(at, piece.escaped);
          if (second) {
            input += piece.bytes;
            escaped += piece.escaped;
          }
          const long line = static_cast<long>(expected.size()) + 1;
          json.write_refusal(line, input, "no");
          expected.push_back("{\"line\":" + std::to_string(line) + ",\"input\":\"" + escaped +
                             "\",\"error\":\"no\"}");
        }
      }
    }
  }
  std::istringstream lines(screen.text());
  std::string line;
  for (const std::string& wanted : expected) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, wanted);
  }
  EXPECT_FALSE(std::getline(lines, line));
}

// Line numbers counted on from the last, across each added digit, and given anew after a gap.
TEST(JsonLines, NumbersEachLineAsGiven) {
  std::vector<long> numbers;
  for (long n = 1; n <= 1002; ++n) {
    numbers.push_back(n);
  }
  for (const long n : {1009L, 1010L, 9999L, 10000L, 99999999L, 100000000L, 100000001L,
                       123456789019L, 123456789020L, 7L, 8L, 9L, 10L, LONG_MAX, 1L, 2L}) {
    numbers.push_back(n);
  }
  testing::Screen screen;
  JsonLines json(screen.console());
  std::string expected;
  for (const long n : numbers) {
    json.write_refusal(n, "x", "no");
    expected += "{\"line\":" + std::to_string(n) + ",\"input\":\"x\",\"error\":\"no\"}\n";
  }
  EXPECT_EQ(screen.text(), expected);
}

// A line longer than the console gathers at once, among lines that it does: whole, in its place.
TEST(JsonLines, WritesALineLongerThanTheOutputBlockInItsPlace) {
  const std::string ones = "1." + std::string(29999, '1');
  const std::string twos = "2." + std::string(29999, '2');
  const std::string threes = "3." + std::string(29999, '3');
  Answer huge = answer(Pattern::ThreeSeparate, threes.c_str(), ones.c_str(), twos.c_str());
  huge.digits = 30000;
  testing::Screen screen;
  JsonLines json(screen.console());
  json.write_refusal(1, "a", "no");
  json.write_answer(2, "1,-6,11,-6", true, huge);
  json.write_refusal(3, "b", "no");
  EXPECT_EQ(screen.text(), "{\"line\":1,\"input\":\"a\",\"error\":\"no\"}\n" +
                               json_line(2, "1,-6,11,-6", true, 30000, "distinct",
                                         {json_root(ones, "0", 1), json_root(twos, "0", 1),
                                          json_root(threes, "0", 1)}) +
                               "{\"line\":3,\"input\":\"b\",\"error\":\"no\"}\n");
}

}  // namespace
}  // namespace cubic
