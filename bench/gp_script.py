#!/usr/bin/env python3
"""The bench's hard lines as a GP script: each equation N times, its real roots by polrootsreal
at realprecision DIGITS, with the coefficients as exact fractions of the decimals typed.

  gp_script.py DIGITS N < LINES > SCRIPT.gp
"""
import re
import sys

digits, times = int(sys.argv[1]), int(sys.argv[2])


def fraction(text):
    sign, whole, fraction_part, exponent = re.fullmatch(
        r"\s*([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?\s*", text).groups()
    fraction_part = fraction_part or ""
    mantissa = (whole + fraction_part).lstrip("0") or "0"
    return "%s%s*10^(%d)" % ("-" if sign == "-" else "", mantissa,
                             int(exponent or 0) - len(fraction_part))


print("default(realprecision,%d);" % digits)
for line in sys.stdin:
    line = line.split("#")[0].strip()
    if line:
        call = "polrootsreal(Pol([%s]));" % ",".join(fraction(c) for c in line.split(","))
        print("\n".join([call] * times))
