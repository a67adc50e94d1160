#include "plot/plot.hpp"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plot/scale.hpp"

namespace cubic::plot {
namespace {

constexpr Style BRAILLE{Glyphs::Braille, false};
constexpr Style ASCII{Glyphs::Ascii, false};

// A screen written with a '$' at the end of each line, so that its trailing blanks show; the first
// line break, behind the literal's opening, is not part of it.
std::string screen(std::string_view marked) {
  std::string text(marked.substr(1));
  for (std::size_t at = text.find("$\n"); at != std::string::npos; at = text.find("$\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

// The report's roots of each pattern as it prints them: three separate ones in its order, the
// double root once, the triple one once, the real root of a complex pair.
struct Pattern {
  const char* name;
  std::array<double, 4> coefficients;
  std::vector<Mark> roots;
  const char* braille;
  const char* ascii;
};

// Three crossings; a touch at 1 and a crossing at -2; one flat crossing; a crossing at 2 behind
// the stationary inflection at 0.
const Pattern PATTERNS[] = {
    {"three separate",
     {1, -6, 11, -6},
     {{1, "1"}, {3, "3"}, {2, "2"}},
     R"(
 0.5 ⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⡏⠀⠀⠀⠀$
     ⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⣠⠖⠋⠉⠓⠦⣄⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⢰⠃⠀⠀⠀⠀$
     ⠀⠀⠀⠀⠀⠀⠀⠀⢀⡞⠁⠀⠀⠀⠀⠀⠈⠳⣄⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⡞⠀⠀⠀⠀⠀$
     ⠀⠀⠀⠀⠀⠀⠀⢀⡞⠀⠀⠀⠀⠀⠀⠀⠀⠀⠘⢦⡀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⢸⠁⠀⠀⠀⠀⠀$
     ⠀⠀⠀⠀⠀⠀⠀⡼⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠳⡄⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⢀⡏⠀⠀⠀⠀⠀⠀$
   0 ──────⣸●─────────────●⢦────────────●───────$
     ⠀⠀⠀⠀⠀⢀⡇⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠈⠳⡄⠀⠀⠀⠀⠀⠀⠀⠀⠀⡼⠁⠀⠀⠀⠀⠀⠀⠀$
     ⠀⠀⠀⠀⠀⡼⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠙⢦⡀⠀⠀⠀⠀⠀⢀⡼⠁⠀⠀⠀⠀⠀⠀⠀⠀$
     ⠀⠀⠀⠀⢠⠇⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠙⠲⢤⣀⣠⠴⠋⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
-0.5 ⠀⠀⠀⠀⣸⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
            1             2             3       $
     0.5                                     3.5$
)",
     R"(
 0.5                                       :    $
               .:''':.                    :'    $
             .:'     ':.                  :     $
            .:         ':.               :'     $
            :            :.             .:      $
   0 ------:o-------------o:------------o-------$
          .:               ':.         :'       $
          :                  ':.     .:'        $
         .:                    ':...:'          $
-0.5     :                                      $
            1             2             3       $
     0.5                                     3.5$
)"},
    {"one separate and two identical",
     {1, 0, -3, 2},
     {{-2, "-2"}, {1, "1"}},
     R"(
 4.5 ⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀│⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
     ⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⢀⣠⠞⠉⠉⠉⠉⠓⠦⣄⠀⠀⠀⠀⠀│⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
     ⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⣠⠞⠀⠀⠀⠀⠀⠀⠀⠀⠈⠓⢦⡀⠀⠀│⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
     ⠀⠀⠀⠀⠀⠀⠀⠀⠀⡴⠃⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠙⢦⡀│⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
     ⠀⠀⠀⠀⠀⠀⠀⠀⡼⠁⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠹⣄⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
     ⠀⠀⠀⠀⠀⠀⠀⣰⠃⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠈⠳⣄⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
     ⠀⠀⠀⠀⠀⠀⢠⠇⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀│⠀⠈⠳⣄⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
     ⠀⠀⠀⠀⠀⢀⡏⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀│⠀⠀⠀⠈⠳⣄⠀⠀⠀⠀⠀⠀⠀⠀⢀⡴$
     ⠀⠀⠀⠀⠀⣸⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀│⠀⠀⠀⠀⠀⠈⠙⠦⣄⣀⣀⣀⣠⠴⠋⠀$
-0.5 ────⢠●────────────────────┼──────────●─────$
          -2                              1     $
     -2.5                                    1.5$
)",
     R"(
 4.5                           |                $
                ..:''''':.     |                $
               .:        '':.  |                $
              :'            ':.|                $
             :'               :.                $
            :'                 ':.              $
           .:                  | ':.            $
          .:                   |   ':.        .:$
          :                    |     '':.....:' $
-0.5 ----.o--------------------+----------o-----$
          -2                              1     $
     -2.5                                    1.5$
)"},
    {"three identical",
     {1, -3, 3, -1},
     {{1, "1"}},
     R"(
 1 │⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⣠⠞$
   │⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⣠⠞⠁⠀$
   │⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⣠⠞⠁⠀⠀⠀$
   │⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⢀⣠⠴⠋⠁⠀⠀⠀⠀⠀$
   │⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⢀⣀⣀⣀⣀⣀⣀⣀⣠⠤⠴⠒⠋⠉⠀⠀⠀⠀⠀⠀⠀⠀⠀$
 0 ┼────────⣀⣠⠤⠖⠒⠋⠉⠉⠉⠉⠉⠉⠉●──────────────────────$
   │⠀⠀⠀⠀⢀⣠⠖⠋⠁⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
   │⠀⠀⢀⡴⠋⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
   │⢀⡴⠋⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
-1 ⡴⠋⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
                         1                      $
   0                                           2$
)",
     R"(
 1 |                                          .:$
   |                                        .:' $
   |                                      .:'   $
   |                                  ..:''     $
   |                     ..........:'''         $
 0 +--------...:'''''''''o----------------------$
   |    ..:''                                   $
   |  .:'                                       $
   |.:'                                         $
-1 :'                                           $
                         1                      $
   0                                           2$
)"},
    {"one real and a complex pair",
     {1, 0, 0, -8},
     {{2, "2"}},
     R"(
 1 ⠀⠀⠀⠀⠀⠀⠀│⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⢠⠏⠀⠀⠀⠀⠀⠀$
 0 ───────┼────────────────────────────⣰●───────$
   ⠀⠀⠀⠀⠀⠀⠀│⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⢀⡞⠁⠀⠀⠀⠀⠀⠀⠀⠀$
   ⠀⠀⠀⠀⠀⠀⠀│⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⣰⠋⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
   ⠀⠀⠀⠀⠀⠀⠀│⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⣠⠞⠁⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
   ⠀⠀⠀⠀⠀⠀⠀│⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⣠⠞⠁⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
   ⠀⠀⠀⠀⠀⠀⠀│⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⣀⡴⠚⠁⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
   ⠀⠀⠀⠀⠀⠀⠀│⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⢀⣠⠴⠚⠁⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
   ⠀⠀⠀⠀⠀⠀⠀⢀⣀⣀⣀⣀⣀⣀⣀⣀⣠⠤⠤⠖⠒⠋⠉⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
-9 ⠉⠉⠉⠉⠉⠉⠉⠉⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀$
                                        2       $
   -0.5                                      2.5$
)",
     R"(
 1        |                             .:      $
 0 -------+----------------------------:o-------$
          |                          .:'        $
          |                         :'          $
          |                       .:'           $
          |                     .:'             $
          |                  .:''               $
          |              ..:''                  $
          ............:'''                      $
-9 ''''''''                                     $
                                        2       $
   -0.5                                      2.5$
)"},
};

TEST(PlotScreens, OneEquationOfEachPatternInBrailleAndAscii) {
  for (const Pattern& pattern : PATTERNS) {
    SCOPED_TRACE(pattern.name);
    EXPECT_EQ(draw(pattern.coefficients, pattern.roots, {48, 12}, BRAILLE),
              screen(pattern.braille));
    EXPECT_EQ(draw(pattern.coefficients, pattern.roots, {48, 12}, ASCII), screen(pattern.ascii));
  }
}

// The narrowest picture, of the pattern that the default mode misnames: its three roots stand in
// one column where the curve only touches the axis. The label of the third has no room on either
// line and is left out, its mark kept.
TEST(PlotScreens, TwentyColumnsKeepEveryMarkAndOnlyTheLabelsThatFit) {
  const std::vector<Mark> roots{{-10.00232, "-10.00232"}, {-6, "-6"}, {-9.99768, "-9.99768"}};
  EXPECT_EQ(draw({1, 26, 220, 600}, roots, {20, 6}, ASCII), screen(R"(
  2 .o..----------o-$
       ':..      :' $
          ':.  .:'  $
-12         ''''    $
 -10.00232        -6$
    -10.5       -5.5$
)"));
}

// With room enough, the label that would overlap goes to the second line, beside the end of the
// axis, rather than being left out.
TEST(PlotScreens, ALabelThatWouldOverlapMovesToTheSecondLine) {
  const std::vector<Mark> roots{{-10.00232, "-10.00232"}, {-6, "-6"}, {-9.99768, "-9.99768"}};
  const std::string picture = draw({1, 26, 220, 600}, roots, {72, 18}, ASCII);
  const auto last = picture.rfind('\n', picture.size() - 2);
  const auto before = picture.rfind('\n', last - 1);
  EXPECT_EQ(picture.substr(before + 1),
            "      -10.00232                                                  -6     \n"
            "    -10.5 -9.99768                                                  -5.5\n");
}

TEST(PlotScreens, NothingForACurveThatCannotBeDrawnOrASizeOutsideTheLimits) {
  const double inf = HUGE_VAL;
  const struct {
    std::array<double, 4> coefficients;
    Size size;
  } CASES[] = {
      {{0, 1, 2, 3}, {72, 18}},    {{-0.0, 1, 2, 3}, {72, 18}}, {{1, NAN, 0, 0}, {72, 18}},
      {{1, 0, 0, inf}, {72, 18}},  {{-inf, 0, 0, 1}, {72, 18}}, {{1, 0, 0, -8}, {19, 18}},
      {{1, 0, 0, -8}, {72, 5}},    {{1, 0, 0, -8}, {0, 0}},     {{1, 0, 0, -8}, {1001, 18}},
      {{1, 0, 0, -8}, {72, 1001}},
  };
  for (const auto& c : CASES) {
    EXPECT_EQ(draw(c.coefficients, std::vector<Mark>{{2, "2"}}, c.size, BRAILLE), "")
        << c.coefficients[0] << "," << c.coefficients[1] << "," << c.coefficients[2] << ","
        << c.coefficients[3] << " at " << c.size.columns << "x" << c.size.rows;
  }
}

// A string drawn into again holds only the new picture: one wider and in colour, then a narrow one,
// then one that cannot be drawn.
TEST(PlotScreens, DrawingIntoAStringReplacesWhatItHeld) {
  const struct {
    std::array<double, 4> coefficients;
    Size size;
    Style style;
  } CASES[] = {
      {{1, -6, 11, -6}, {120, 30}, {Glyphs::Braille, true}},
      {{1, 26, 220, 600}, {20, 6}, ASCII},
      {{0, 1, 2, 3}, {72, 18}, BRAILLE},
      {{1, 0, 0, -8}, {48, 12}, BRAILLE},
  };
  std::string picture = "left over";
  for (const auto& c : CASES) {
    const std::vector<Mark> roots{{2, "2"}, {-10, "-10"}};
    draw(c.coefficients, roots, c.size, c.style, picture);
    EXPECT_EQ(picture, draw(c.coefficients, roots, c.size, c.style))
        << c.size.columns << "x" << c.size.rows;
  }
}

// Colour sets off the curve and the marks, whose glyphs already tell them apart: the picture
// without its escapes is the one drawn without colour, which holds no escape byte at all, and no
// line leaves its colour to the next.
TEST(PlotColour, OnlyAddsEscapesThatEachLineUndoes) {
  for (const Pattern& pattern : PATTERNS) {
    for (const Glyphs glyphs : {Glyphs::Braille, Glyphs::Ascii}) {
      SCOPED_TRACE(pattern.name);
      const std::string plain =
          draw(pattern.coefficients, pattern.roots, {72, 18}, {glyphs, false});
      const std::string coloured =
          draw(pattern.coefficients, pattern.roots, {72, 18}, {glyphs, true});
      EXPECT_EQ(plain.find('\x1b'), std::string::npos);
      EXPECT_NE(coloured.find("\x1b[0;36m"), std::string::npos);
      EXPECT_NE(coloured.find("\x1b[0;1;31m"), std::string::npos);
      EXPECT_EQ(std::regex_replace(coloured, std::regex("\x1b\\[[0-9;]*m"), ""), plain);
      std::size_t start = 0;
      for (std::size_t end = coloured.find('\n'); end != std::string::npos;
           start = end + 1, end = coloured.find('\n', start)) {
        const std::string_view line(coloured.data() + start, end - start);
        const auto last = line.rfind('\x1b');
        if (last != std::string_view::npos) {
          EXPECT_TRUE(line.substr(last).starts_with("\x1b[0m")) << line;
        }
      }
    }
  }
}

// The ends of an axis are short decimals, each shown as its text and placed at the double nearest
// to it, as strtod reads the text; across the magnitudes of every picture, from ranges far
// narrower than their ends to ranges beyond the powers of ten that a double holds exactly.
TEST(PlotScale, EndsAreTheDoublesNearestToTheirShortTexts) {
  std::vector<std::pair<double, double>> ranges{{-0.5, 3.5},
                                                {0.1, 0.3},
                                                {-1e-30, 3e-30},
                                                {7e22, 9e22},
                                                {-2e25, -1e25},
                                                {1e-25, 1.00001e-25},
                                                {123456789, 123456790},
                                                {1 - 1e-13, 1 + 1e-13},
                                                {-1e300, 1e300},
                                                {5e-320, 9e-320},
                                                {0, 1e-9},
                                                {-4.25e7, 0}};
  std::mt19937_64 random(20261226);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> power(-40, 40);
  std::uniform_int_distribution<int> narrowness(0, 15);
  for (int n = 0; n < 3000; ++n) {
    // Half of them of the magnitudes that most equations have.
    const double centre =
        unit(random) * std::pow(10.0, n % 2 == 0 ? power(random) % 4 : power(random));
    const double half =
        std::abs(centre) * std::pow(10.0, -narrowness(random)) + std::pow(10.0, power(random) - 60);
    ranges.emplace_back(centre - half * std::abs(unit(random)), centre + half);
  }
  for (const auto& [low, high] : ranges) {
    SCOPED_TRACE(::testing::Message() << std::hexfloat << low << " to " << high);
    const auto scale = detail::rounded_scale(low, high);
    ASSERT_TRUE(scale.has_value());
    EXPECT_LE(scale->low, low);
    EXPECT_GE(scale->high, high);
    const std::string low_text(scale->low_text.view());
    const std::string high_text(scale->high_text.view());
    for (const auto& [value, text] :
         {std::pair{scale->low, low_text}, std::pair{scale->high, high_text}}) {
      EXPECT_LE(text.size(), detail::LABEL_ROOM) << text;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)),
                std::bit_cast<std::uint64_t>(value))
          << text << " placed at " << std::hexfloat << value;
    }
    // Zero is "0" in either notation.
    if (low_text != "0" && high_text != "0") {
      EXPECT_EQ(low_text.find('e') == std::string::npos, high_text.find('e') == std::string::npos)
          << low_text << " and " << high_text << " in one notation";
    }
  }
}

TEST(PlotSize, ParsesColumnsByRowsFromTheSmallestToTheLargest) {
  const struct {
    const char* text;
    std::optional<std::pair<int, int>> size;
  } CASES[] = {
      {"72x18", std::pair{72, 18}},
      {"20x6", std::pair{20, 6}},
      {"1000x1000", std::pair{1000, 1000}},
      {"0200x08", std::pair{200, 8}},
      {"19x6", std::nullopt},
      {"20x5", std::nullopt},
      {"1001x18", std::nullopt},
      {"72x1001", std::nullopt},
      {"99999999999x18", std::nullopt},
      {"72X18", std::nullopt},
      {"72x", std::nullopt},
      {"x18", std::nullopt},
      {"", std::nullopt},
      {" 72x18", std::nullopt},
      {"72x18 ", std::nullopt},
      {"+72x18", std::nullopt},
      {"72x-18", std::nullopt},
      {"72x18x4", std::nullopt},
      {"72.0x18", std::nullopt},
  };
  for (const auto& c : CASES) {
    const auto size = parse_size(c.text);
    ASSERT_EQ(size.has_value(), c.size.has_value()) << '"' << c.text << '"';
    if (size) {
      EXPECT_EQ(size->columns, c.size->first) << c.text;
      EXPECT_EQ(size->rows, c.size->second) << c.text;
    }
  }
}

// An environment variable set or removed for one scope, and put back as it was.
class Environment {
 public:
  Environment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~Environment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A pseudo-terminal of a given window size, closed at the end of the scope.
class Terminal {
 public:
  Terminal(unsigned short columns, unsigned short rows) {
    winsize window{};
    window.ws_col = columns;
    window.ws_row = rows;
    if (openpty(&controller_, &device_, nullptr, nullptr, &window) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
    }
  }
  ~Terminal() {
    close(device_);
    close(controller_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  int fd() const { return device_; }

 private:
  int controller_ = -1;
  int device_ = -1;
};

class Pipe {
 public:
  Pipe() {
    if (pipe(ends_) != 0) {
      ADD_FAILURE() << "no pipe";
    }
  }
  ~Pipe() {
    close(ends_[0]);
    close(ends_[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int fd() const { return ends_[1]; }

 private:
  int ends_[2] = {-1, -1};
};

TEST(PlotTerminal, SizeIsTheWindowsWidthAndAThirdOfItsHeightOr72By18) {
  const struct {
    unsigned short columns, rows;
    int expected_rows;
  } WINDOWS[] = {{80, 24, 8},    {132, 45, 15}, {100, 47, 16},
                 {200, 100, 24}, {20, 6, 8},    {1200, 60, 20}};
  for (const auto& window : WINDOWS) {
    Terminal terminal(window.columns, window.rows);
    const Size size = size_for(terminal.fd());
    EXPECT_EQ(size.columns, std::min<int>(window.columns, 1000));
    EXPECT_EQ(size.rows, window.expected_rows) << window.columns << "x" << window.rows;
  }
  // A terminal whose size is unknown is treated as a pipe.
  Terminal unknown(0, 0);
  EXPECT_EQ(size_for(unknown.fd()).columns, 72);
  EXPECT_EQ(size_for(unknown.fd()).rows, 18);
  Pipe pipe;
  EXPECT_EQ(size_for(pipe.fd()).columns, 72);
  EXPECT_EQ(size_for(pipe.fd()).rows, 18);
}

TEST(PlotTerminal, ColourOnlyAtATerminalWithoutNoColourAndBrailleOnlyInUtf8) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  Terminal terminal(80, 24);
  Pipe pipe;
  const struct {
    const char* term;
    const char* no_colour;
    bool colour_at_terminal;
    Glyphs glyphs;
  } CASES[] = {
      {"xterm-256color", nullptr, true, Glyphs::Braille},
      {nullptr, nullptr, true, Glyphs::Braille},
      {"xterm-256color", "", false, Glyphs::Braille},
      {"xterm-256color", "1", false, Glyphs::Braille},
      {"dumb", nullptr, false, Glyphs::Ascii},
  };
  for (const auto& c : CASES) {
    Environment term("TERM", c.term);
    Environment no_colour("NO_COLOR", c.no_colour);
    SCOPED_TRACE(std::string("TERM=") + (c.term ? c.term : "(none)") +
                 " NO_COLOR=" + (c.no_colour ? c.no_colour : "(none)"));
    EXPECT_EQ(style_for(terminal.fd()).colour, c.colour_at_terminal);
    EXPECT_EQ(style_for(terminal.fd()).glyphs, c.glyphs);
    EXPECT_FALSE(style_for(pipe.fd()).colour);
    EXPECT_EQ(style_for(pipe.fd()).glyphs, c.glyphs);
  }
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  Environment term("TERM", "xterm-256color");
  Environment no_colour("NO_COLOR", nullptr);
  EXPECT_EQ(style_for(terminal.fd()).glyphs, Glyphs::Ascii);
  EXPECT_TRUE(style_for(terminal.fd()).colour);
}

// ---- The property test over random equations ----

// A line's display cells, one UTF-8 character each (every glyph of the picture is one cell wide).
std::vector<std::string> cells_of(std::string_view line) {
  std::vector<std::string> cells;
  for (std::size_t at = 0; at < line.size();) {
    const auto lead = static_cast<unsigned char>(line[at]);
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    cells.emplace_back(line.substr(at, size));
    at += size;
  }
  return cells;
}

std::vector<std::string> lines_of(const std::string& picture) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = picture.find('\n'); end != std::string::npos;
       start = end + 1, end = picture.find('\n', start)) {
    lines.push_back(picture.substr(start, end - start));
  }
  EXPECT_EQ(start, picture.size()) << "the last line has no line break";
  return lines;
}

struct Token {
  int start;
  std::string text;
};

std::vector<Token> tokens_of(const std::string& line) {
  std::vector<Token> tokens;
  for (std::size_t at = line.find_first_not_of(' '); at != std::string::npos;) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    tokens.push_back({static_cast<int>(at), line.substr(at, end - at)});
    at = line.find_first_not_of(' ', end);
  }
  return tokens;
}

double number(const std::string& text) {
  double value = NAN;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << '"' << text << '"';
  return value;
}

struct GlyphSet {
  bool (*curve)(const std::string& cell);
  const char* mark;
};

const GlyphSet BRAILLE_GLYPHS{[](const std::string& cell) {
                                return cell.size() == 3 && cell.compare(0, 2, "\xe2\xa0") >= 0 &&
                                       cell.compare(0, 2, "\xe2\xa3") <= 0 && cell != "\u2800";
                              },
                              "\u25cf"};
const GlyphSet ASCII_GLYPHS{
    [](const std::string& cell) { return cell == "'" || cell == "." || cell == ":"; }, "o"};

// The parts of a range cut into `count` equal ones (from the top when `down`) that hold `value`:
// one, or the two beside a boundary that the value lies on to within rounding.
std::set<int> parts_holding(double value, double low, double high, int count, bool down) {
  const double place = (down ? high - value : value - low) / (high - low) * count;
  std::set<int> parts;
  for (const double nudge : {-1e-9, 0.0, 1e-9}) {
    const double part = std::floor(place + nudge * count);
    parts.insert(static_cast<int>(std::clamp(part, 0.0, count - 1.0)));
  }
  return parts;
}

struct RandomEquation {
  std::array<double, 4> coefficients;
  std::vector<Mark> roots;
};

// Roots of one of the four patterns around a centre at most 20 spreads from 0, so that the
// coefficients in double keep the roots to far better than a cell; magnitudes from 10^-3 to 10^3.
RandomEquation random_equation(std::mt19937_64& random) {
  const auto uniform = [&](double low, double high) {
    return low + (high - low) * static_cast<double>(random() >> 11) * 0x1p-53;
  };
  const double spread = std::pow(10, uniform(-3, 3));
  const double centre = spread * uniform(-20, 20);
  const double a = (random() % 2 ? 1 : -1) * std::pow(10, uniform(-3, 3));
  double r[3] = {centre + spread * uniform(-1, 1), centre + spread * uniform(-1, 1),
                 centre + spread * uniform(-1, 1)};
  const int pattern = static_cast<int>(random() % 4);
  std::vector<double> real;
  double b = 0, c = 0, d = 0;
  if (pattern == 3) {
    // (x - r0)(x^2 - 2 re x + re^2 + im^2)
    const double re = r[1];
    const double im = spread * uniform(0.1, 1);
    const double q = re * re + im * im;
    b = -(r[0] + 2 * re);
    c = q + 2 * re * r[0];
    d = -r[0] * q;
    real = {r[0]};
  } else {
    if (pattern >= 1) {
      r[2] = r[1];
    }
    if (pattern == 2) {
      r[0] = r[1];
    }
    b = -(r[0] + r[1] + r[2]);
    c = r[0] * r[1] + r[0] * r[2] + r[1] * r[2];
    d = -r[0] * r[1] * r[2];
    real.assign(r, r + 3);
    std::sort(real.begin(), real.end());
    real.erase(std::unique(real.begin(), real.end()), real.end());
  }
  RandomEquation equation{{a, a * b, a * c, a * d}, {}};
  for (const double x : real) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", x);
    equation.roots.push_back({x, text});
  }
  return equation;
}

// What the picture of `equation` shows, checked against the polynomial itself and the roots given:
// its size, the marks in the cells that hold the roots' x, the curve on the side of the x axis that
// the polynomial's sign puts it, and labels that are whole and under their marks.
void check_picture(const RandomEquation& equation, Size size, const std::string& picture,
                   const GlyphSet& glyphs, int gutter) {
  const std::vector<std::string> lines = lines_of(picture);
  ASSERT_EQ(static_cast<int>(lines.size()), size.rows);
  std::vector<std::vector<std::string>> cells;
  for (const std::string& line : lines) {
    cells.push_back(cells_of(line));
    ASSERT_EQ(static_cast<int>(cells.back().size()), size.columns) << line;
  }
  const int rows = size.rows - 2;
  const int columns = size.columns - gutter;
  const auto gutter_text = [&](int row) {
    return tokens_of(lines[static_cast<std::size_t>(row)].substr(0, gutter));
  };
  ASSERT_EQ(gutter_text(0).size(), 1u) << lines[0];
  ASSERT_EQ(gutter_text(rows - 1).size(), 1u) << lines[static_cast<std::size_t>(rows - 1)];
  const double y_high = number(gutter_text(0)[0].text);
  const double y_low = number(gutter_text(rows - 1)[0].text);
  const std::vector<Token> ends = tokens_of(lines.back());
  ASSERT_GE(ends.size(), 2u) << lines.back();
  const double x_low = number(ends.front().text);
  const double x_high = number(ends.back().text);
  ASSERT_LT(x_low, x_high);
  ASSERT_LT(y_low, y_high);

  const auto p = [&](double x) {
    const auto& k = equation.coefficients;
    return k[0] * x * x * x + k[1] * x * x + k[2] * x + k[3];
  };
  const auto cell = [&](int row, int column) -> const std::string& {
    return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(gutter + column)];
  };

  // The roots are in the x range and 0 in the y range; the marks are in the row that holds 0.
  const std::set<int> axis_rows = parts_holding(0, y_low, y_high, rows, true);
  int axis_row = -1;
  std::set<int> mark_columns;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (cell(row, column) == glyphs.mark) {
        EXPECT_TRUE(axis_rows.contains(row)) << "a mark in row " << row;
        axis_row = row;
        mark_columns.insert(column);
      }
    }
  }
  ASSERT_NE(axis_row, -1) << "no mark";
  std::set<int> root_columns;
  for (const Mark& root : equation.roots) {
    ASSERT_TRUE(root.x >= x_low && root.x <= x_high) << root.x;
    const std::set<int> holding = parts_holding(root.x, x_low, x_high, columns, false);
    EXPECT_TRUE(std::any_of(holding.begin(), holding.end(),
                            [&](int column) { return mark_columns.contains(column); }))
        << "no mark in the column of " << root.x;
    root_columns.insert(holding.begin(), holding.end());
  }
  for (const int column : mark_columns) {
    EXPECT_TRUE(root_columns.contains(column)) << "a mark in column " << column << " holds no root";
  }

  // Above the axis the curve only where the polynomial is positive somewhere in the cell's x
  // interval, below it only where it is negative; and wherever the curve's value at a column's
  // middle lies clearly within a row, that cell shows it.
  const double width = (x_high - x_low) / columns;
  const double height = (y_high - y_low) / rows;
  const double slack = 1e-3 * (y_high - y_low);
  for (int column = 0; column < columns; ++column) {
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    for (int k = 0; k <= 64; ++k) {
      const double y = p(x_low + width * (column + k / 64.0));
      low = std::min(low, y);
      high = std::max(high, y);
    }
    for (int row = 0; row < rows; ++row) {
      if (!glyphs.curve(cell(row, column))) {
        continue;
      }
      if (row < axis_row) {
        EXPECT_GT(high, -slack) << "curve above the axis at column " << column << " row " << row;
      } else if (row > axis_row) {
        EXPECT_LT(low, slack) << "curve below the axis at column " << column << " row " << row;
      }
    }
    const double middle = p(x_low + width * (column + 0.5));
    const double place = (y_high - middle) / height;
    if (middle > y_low && middle < y_high && std::abs(place - std::round(place)) > 1e-3) {
      const int row = static_cast<int>(std::floor(place));
      EXPECT_TRUE(glyphs.curve(cell(row, column)) || cell(row, column) == glyphs.mark)
          << "no curve at column " << column << " row " << row << " for y " << middle;
    }
  }

  // Every label whole: the ends of the x axis at the ends of the last line, and each other word a
  // root's label over that root's column; the first root's label always shown.
  bool first_shown = false;
  for (std::size_t line = lines.size() - 2; line < lines.size(); ++line) {
    std::vector<Token> words = tokens_of(lines[line]);
    if (line == lines.size() - 1) {
      words.erase(words.begin());
      words.pop_back();
    }
    for (const Token& word : words) {
      const bool under_its_mark =
          std::any_of(equation.roots.begin(), equation.roots.end(), [&](const Mark& root) {
            const std::set<int> holding = parts_holding(root.x, x_low, x_high, columns, false);
            return root.label == word.text &&
                   std::any_of(holding.begin(), holding.end(), [&](int column) {
                     return gutter + column >= word.start &&
                            gutter + column < word.start + static_cast<int>(word.text.size());
                   });
          });
      EXPECT_TRUE(under_its_mark) << '"' << word.text << "\" at " << word.start;
      first_shown = first_shown || word.text == equation.roots.front().label;
    }
  }
  EXPECT_TRUE(first_shown) << equation.roots.front().label;
}

TEST(PlotProperties, RandomEquationsInEitherGlyphSet) {
  std::mt19937_64 random(20240611);
  for (int n = 0; n < 400; ++n) {
    const RandomEquation equation = random_equation(random);
    const Size size{20 + static_cast<int>(random() % 120), 6 + static_cast<int>(random() % 40)};
    const std::string braille = draw(equation.coefficients, equation.roots, size, BRAILLE);
    const std::string ascii = draw(equation.coefficients, equation.roots, size, ASCII);
    const auto& k = equation.coefficients;
    SCOPED_TRACE(::testing::Message()
                 << "equation " << n << ": " << k[0] << "," << k[1] << "," << k[2] << "," << k[3]
                 << " at " << size.columns << "x" << size.rows << "\n"
                 << braille);
    // The gutter of y labels ends where the first row's glyphs, all beyond ASCII, begin.
    const int gutter = static_cast<int>(
        std::find_if(braille.begin(), braille.end(), [](char c) { return c & 0x80; }) -
        braille.begin());
    check_picture(equation, size, braille, BRAILLE_GLYPHS, gutter);
    EXPECT_TRUE(std::all_of(ascii.begin(), ascii.end(),
                            [](char c) { return c == '\n' || (c >= ' ' && c <= '~'); }));
    check_picture(equation, size, ascii, ASCII_GLYPHS, gutter);
    if (HasFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace cubic::plot
