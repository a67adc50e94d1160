// The reports of the equations that the end-to-end tests type, each written once: one equation
// of each root pattern, as the default mode and the exact mode report them.
#pragma once

#include <string>

namespace cubic::testing {

// 1,-6,11,-6: the method's order (smallest, largest, middle), and the exact solver's ascending one.
inline const std::string THREE_123 =
    "three separate real roots:\n"
    "x1= 1         x2= 3         x3= 2\n";
inline const std::string EXACT_123 =
    "three separate real roots:\n"
    "x1= 1         x2= 2         x3= 3\n";
// 1,0,-3,2
inline const std::string DOUBLE_1 =
    "1 separate and 2 identical real roots:\n"
    "x1=-2         x2=x3= 1\n";
// 1,-3,3,-1
inline const std::string TRIPLE_1 =
    "three identical real roots:\n"
    "x1=x2=x3= 1\n";
// 1,0,0,-8
inline const std::string COMPLEX_2 =
    "1 real and 2 complex roots:\n"
    "x1  = 2\n"
    "x2,3=-1 +/- i * 1.732051\n";
// 1,0,0,1
inline const std::string COMPLEX_MINUS_1 =
    "1 real and 2 complex roots:\n"
    "x1  =-1\n"
    "x2,3= 0.5 +/- i * 0.8660254\n";

}  // namespace cubic::testing
