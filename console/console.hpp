// The console and arithmetic services: the screen and the keyboard (the text console), and the
// single-precision arithmetic with the elementary functions that the solver uses.
#pragma once

#include "console/arithmetic/arithmetic.hpp"
#include "console/terminal/console.hpp"
