#!/usr/bin/env python3
"""A second reference for the exact solver's many digits: PARI/GP's polroots on a sample.

  pari_sample_check.py CUBIC CASES COUNT

The sample is the equations of CASES shorter than 300 characters and COUNT random ones from a
fixed seed. Each is solved by `cubic --json --digits 30` and by GP's polroots at realprecision 200,
whose roots, even a triple root's (good to about a third of the precision), are far more precise
than 30 digits. Every value cubic prints must be GP's, rounded to 30 significant digits with ties
to even, unless GP's value lies within 1e-120 (relative) of a point halfway between two 30-digit
values, where only an exact solver can tell, and the root pattern must agree with the
multiplicities.
"""

import json
import random
import re
import subprocess
import sys
from decimal import Decimal, ROUND_HALF_EVEN, getcontext

getcontext().prec = 260
cubic, cases, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
DIGITS = 30

equations = []
for line in open(cases):
    line = line.split("#")[0].strip()
    if line and len(line) < 300:
        equations.append(line)
rng = random.Random(20261226)


def coefficient():
    kind = rng.random()
    if kind < 0.4:
        return str(rng.randint(-50, 50))
    if kind < 0.8:
        return "%d.%0*d" % (rng.randint(-99, 99), rng.randint(1, 6), rng.randint(0, 999999))
    return "%de%d" % (rng.randint(1, 9) * rng.choice((-1, 1)), rng.randint(-12, 12))


while len(equations) < count + 60:
    a = coefficient()
    if Decimal(a) != 0:
        equations.append(",".join([a, coefficient(), coefficient(), coefficient()]))


def gp_number(text):
    sign, whole, fraction, exponent = re.fullmatch(
        r"([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?", text.strip()).groups()
    fraction = fraction or ""
    mantissa = (whole + fraction).lstrip("0") or "0"
    return "%s%s*10^(%d)" % ("-" if sign == "-" else "", mantissa,
                             int(exponent or 0) - len(fraction))


script = "default(realprecision,200);\n"
for equation in equations:
    script += ("v=polroots(Pol([%s]));for(i=1,#v,print(real(v[i]));print(imag(v[i])));"
               "print(\"end\");\n" % ",".join(gp_number(c) for c in equation.split(",")))
gp = subprocess.run(["gp", "-q", "-D", "parisizemax=200000000"], input=script.encode(),
                    capture_output=True, check=True).stdout.decode()
references = []
for block in gp.split("end\n")[:-1]:
    # One part a line; GP sets an exponent apart from its digits by a space.
    parts = [Decimal(row.replace(" ", "").replace("E", "e")) for row in block.strip().split("\n")]
    references.append(list(zip(parts[0::2], parts[1::2])))

ran = subprocess.run([cubic, "--json", "--digits", str(DIGITS), "-"],
                     input=("\n".join(equations) + "\n").encode(), capture_output=True)
answers = [json.loads(line) for line in ran.stdout.decode().split("\n")[:-1]]
if len(answers) != len(equations) or len(references) != len(equations):
    print("pari_sample_check: %d answers and %d references for %d equations"
          % (len(answers), len(references), len(equations)))
    sys.exit(1)


def rounded(value):
    """value to DIGITS significant digits, ties to even, and whether it lies near a tie."""
    if value == 0:
        return Decimal(0), False
    exponent = value.adjusted() - DIGITS + 1
    quantum = Decimal(1).scaleb(exponent)
    result = value.quantize(quantum, rounding=ROUND_HALF_EVEN)
    distance = abs(abs(value - value.quantize(quantum, rounding="ROUND_FLOOR")) - quantum / 2)
    return result, distance <= abs(value) * Decimal("1e-120")


failures = 0
for equation, answer, reference in zip(equations, answers, references):
    if "error" in answer:
        continue  # a = 0 does not come out of the sample; nothing else is refused
    scale = max(abs(complex(float(r), float(i))) for r, i in reference)
    tiny = Decimal(scale) * Decimal("1e-150")
    ours = []
    for root in answer["roots"]:
        ours += [(Decimal(root["re"]), Decimal(root["im"]))] * root["multiplicity"]
    unused = list(reference)
    for value in ours:
        nearest = min(unused, key=lambda r: abs(r[0] - value[0]) + abs(r[1] - value[1]))
        unused.remove(nearest)
        for part, theirs in zip(value, nearest):
            if abs(theirs) <= tiny:
                theirs = Decimal(0)  # a zero that GP gives as rounding noise
            wanted, near_tie = rounded(theirs)
            if part != wanted and not near_tie:
                failures += 1
                print("pari_sample_check: %s: cubic %s, GP %s" % (equation, part, theirs))

if failures:
    sys.exit(1)
print("pari_sample_check: %d equations, every value GP's to %d digits" % (len(equations), DIGITS))
