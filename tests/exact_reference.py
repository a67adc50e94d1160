#!/usr/bin/env python3
"""The exact solver's reports against an independent reference.

    exact_reference.py [--digits N] PROGRAM [ARGUMENT...] CASES [RANDOM]

Runs PROGRAM with the coefficient lines of CASES (one a line; '#' starts a comment), and RANDOM
more made here from a fixed seed (whole numbers, decimals and exponents mixed), on standard
input, and compares what it writes with the report computed here: the root pattern from the
exact discriminant in fractions, repeated roots as fractions (from the greatest common divisor
of the cubic and its derivative), other roots from mpmath at a working precision doubled from 50
digits until two precisions give the same report, every value rounded to seven significant digits
here, a zero and a value within 10^(30 - precision) of a rounding boundary settled exactly in
fractions (ties to even). PROGRAM writes the reports one after another (cubic --exact -); with
--digits N every value is rounded to N digits instead, and PROGRAM writes each equation's pattern
and values as tests/exact_digits does.
"""
import random
import subprocess
import sys
from fractions import Fraction

import mpmath

mpmath.mp.dps = 50
# Roots such as 10^5000 are whole numbers of thousands of digits, written out to be rounded.
if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)
ZONE = 14
DIGITS = 7  # significant digits of every value; --digits N sets it
PARTS = False  # whether PROGRAM writes values as tests/exact_digits does (--digits)


# ---- Exact arithmetic ---------------------------------------------------------------------------

def evaluate(coefficients, x):
    """coefficients from the highest power down."""
    value = Fraction(0)
    for c in coefficients:
        value = value * x + c
    return value


def remainder(p, q):
    p = list(p)
    while len(p) >= len(q):
        factor = p[0] / q[0]
        for i in range(len(q)):
            p[i] -= factor * q[i]
        p.pop(0)
    while p and p[0] == 0:
        p.pop(0)
    return p


def gcd(p, q):
    while q:
        p, q = q, remainder(p, q)
    return [c / p[0] for c in p]


def round_fraction(q):
    """(negative, digits, exponent): q rounded to DIGITS digits, ties to even; digits holds
    DIGITS digits and exponent is the power of ten of the first."""
    if q == 0:
        return (False, 0, 0)
    negative, q = q < 0, abs(q)
    exponent = len(str(q.numerator // q.denominator)) - 1 if q >= 1 else -1
    while Fraction(10) ** exponent > q:
        exponent -= 1
    while Fraction(10) ** (exponent + 1) <= q:
        exponent += 1
    scaled = q / Fraction(10) ** (exponent - DIGITS + 1)
    digits = scaled.numerator // scaled.denominator
    rest = scaled - digits
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and digits % 2 == 1):
        digits += 1
    if digits == 10 ** DIGITS:
        digits, exponent = 10 ** (DIGITS - 1), exponent + 1
    return (negative, digits, exponent)


def round_real(value, is_exactly):
    """value (mpmath) rounded to DIGITS digits; whether it is zero, and near a rounding boundary
    whether it is exactly the fraction q there, is_exactly(q) says."""
    if is_exactly(Fraction(0)):
        return (False, 0, 0)
    if value == 0:
        raise ValueError("a value too close to zero to round at this precision")
    negative, magnitude = value < 0, abs(value)
    exponent = int(mpmath.floor(mpmath.log10(magnitude)))
    scaled = magnitude / mpmath.mpf(10) ** (exponent - DIGITS + 1)
    while scaled >= 10 ** DIGITS:
        exponent, scaled = exponent + 1, scaled / 10
    while scaled < 10 ** (DIGITS - 1):
        exponent, scaled = exponent - 1, scaled * 10
    digits = int(mpmath.floor(scaled))
    rest = scaled - digits
    if abs(rest - mpmath.mpf(0.5)) < mpmath.mpf(10) ** (DIGITS + 10 - mpmath.mp.dps):
        halfway = (Fraction(2 * digits + 1, 2) * Fraction(10) ** (exponent - DIGITS + 1)) * (
            -1 if negative else 1)
        if not is_exactly(halfway):
            raise ValueError("a value too close to a rounding boundary: %s" % value)
        return round_fraction(halfway)
    if rest > 0.5:
        digits += 1
    if digits == 10 ** DIGITS:
        digits, exponent = 10 ** (DIGITS - 1), exponent + 1
    return (negative, digits, exponent)


# ---- Layout ---------------------------------------------------------------------------------------

def lay_out(rounded):
    negative, digits, exponent = rounded
    if digits == 0:
        return " 0"
    sign = "-" if negative else " "
    text = str(digits).rstrip("0") or "0"
    if 0 <= exponent < 7:
        whole = exponent + 1
        body = text[:whole] + "0" * max(0, whole - len(text))
        if len(text) > whole:
            body += "." + text[whole:]
    elif -5 <= exponent < 0:
        body = "0." + "0" * (-exponent - 1) + text
    else:
        body = text[0] + ("." + text[1:] if len(text) > 1 else "")
        body += ("e-" if exponent < 0 else "e+") + "%02d" % abs(exponent)
    return sign + body


def in_zones(items):
    """Items separated as by NextZone: each following one starts at the next multiple of ZONE."""
    line = ""
    for item in items[:-1]:
        line += item
        line += " " * ((len(line) // ZONE + 1) * ZONE - len(line))
    return line + items[-1]


# ---- The report -----------------------------------------------------------------------------------

def report(line):
    """The report at a working precision that keeps its digits: each pair of precisions, the
    second twice the first, until the two give the same report (tiny parts of a complex pair, such
    as 10^-400 beside 1, need hundreds of digits more than the others)."""
    dps = max(50, DIGITS + 30)
    previous = None
    while dps <= 50000:
        try:
            current = report_at(line, dps)
        except ValueError:
            current = None  # too close to zero or to a boundary for this precision
        if current is not None and current == previous:
            return current
        previous = current
        dps *= 2
    raise ValueError("no precision up to 50000 digits settles the report of " + line)


def report_at(line, dps):
    pattern, values = solve_at(line, dps)
    if PARTS:
        return pattern + "\n" + "".join(in_parts(v) + "\n" for v in values)
    texts = [lay_out(v) for v in values]
    if pattern == "triple":
        return "three identical real roots:\nx1=x2=x3=%s\n" % texts[0]
    if pattern == "double":
        return "1 separate and 2 identical real roots:\n%s\n" % in_zones(
            ["x1=" + texts[0], "x2=x3=" + texts[1]])
    if pattern == "distinct":
        return "three separate real roots:\n%s\n" % in_zones(
            ["x%d=%s" % (i + 1, t) for i, t in enumerate(texts)])
    return "1 real and 2 complex roots:\nx1  =%s\nx2,3=%s +/- i *%s\n" % tuple(texts)


def in_parts(rounded):
    """A rounded value as the digits driver writes it: sign, digits, power of the first."""
    negative, digits, exponent = rounded
    if digits == 0:
        return "0"
    return "%s%se%d" % ("-" if negative else "", str(digits).rstrip("0"), exponent)


def scaled_roots(p):
    """The roots of p (highest power first) from mpmath, of p(10^t y) for the t that balances the
    first coefficient against the last non-zero one, which keeps coefficients of any magnitude
    within what mpmath's iteration converges on."""
    last = max(i for i in range(4) if p[i] != 0)
    t = 0
    if last > 0:
        magnitude = lambda q: mpmath.log10(abs(mpmath.mpf(q.numerator) / q.denominator))
        t = int(mpmath.nint((magnitude(p[last]) - magnitude(p[0])) / last))
    scale = Fraction(10) ** t
    scaled = [p[i] * scale ** (3 - i) for i in range(4)]
    top = max(abs(c) for c in scaled)
    scaled = [c / top for c in scaled]
    roots = mpmath.polyroots([mpmath.mpf(x.numerator) / x.denominator for x in scaled],
                             maxsteps=2000, extraprec=2000)
    return [r * mpmath.mpf(10) ** t for r in roots]


def magnitude(q):
    """log10 |q| of a non-zero fraction, to within a unit or so."""
    return mpmath.log10(abs(mpmath.mpf(q.numerator) / q.denominator))


ONE_MAGNITUDE = 50  # decades between roots that one scaling leaves within mpmath's reach


def newton_segments(p):
    """The upper hull of the points (k, log10 |c_k|), c_k the coefficient of x^k: each segment
    (low, high) holds high - low roots, all of a magnitude near 10^-slope."""
    points = [(k, magnitude(p[3 - k])) for k in range(4) if p[3 - k] != 0]
    hull = []
    for point in points:
        while len(hull) >= 2:
            (k1, m1), (k2, m2) = hull[-2], hull[-1]
            if (m2 - m1) * (point[0] - k1) <= (point[1] - m1) * (k2 - k1):
                hull.pop()
            else:
                break
        hull.append(point)
    # Segments whose slopes are close hold roots of one magnitude (a pair among them, perhaps),
    # which the part along them, taken whole, finds.
    segments = []
    for i in range(len(hull) - 1):
        slope = (hull[i + 1][1] - hull[i][1]) / (hull[i + 1][0] - hull[i][0])
        if segments and abs(slope - segments[-1][2]) < ONE_MAGNITUDE:
            segments[-1] = (segments[-1][0], hull[i + 1], slope)
        else:
            segments.append((hull[i], hull[i + 1], slope))
    return [(low, high) for low, high, _ in segments]


def roots_apart(p):
    """The roots of p (highest power first) when they lie at magnitudes far apart, which one
    scaling cannot bring within what mpmath's iteration converges on. A segment of the Newton
    polygon that spans one power holds one real root, alone at its magnitude: from the part of p
    along it, scaled to near 1, then Newton's steps on the whole of p. A segment of two (a pair,
    perhaps, which the part alone may not show) comes from p divided by the other root, by the
    quadratic's formula. A zero coefficient below the others gives zero roots."""
    lowest = min(k for k in range(4) if p[3 - k] != 0)
    roots = [mpmath.mpc(0)] * lowest
    pairs = []
    for (low, m_low), (high, m_high) in newton_segments(p):
        if high - low == 2:
            pairs.append(low)
            continue
        t = int(mpmath.nint(-(m_high - m_low) / (high - low)))
        y = -(p[3 - low] / p[2 - low]) * Fraction(10) ** -t  # the part c_low + c_high x, in y
        roots.append(polished(p, mpmath.mpf(y.numerator) / y.denominator * mpmath.mpf(10) ** t))
    if pairs:
        # x^low times a quadratic after the zero roots, or the cubic less its one lone root.
        a, b, c, d = (mpmath.mpf(q.numerator) / q.denominator for q in p)
        r = mpmath.re(roots[-1])
        if lowest == 1:
            quadratic = [a, b, c]
        elif pairs[0] == 0:
            # The pair below the lone root: p = (x - r)(a x^2 + q1 x + q0) from its lowest
            # coefficients, d = -q0 r and c = q0 - q1 r, where nothing cancels.
            q0 = -d / r
            quadratic = [a, (q0 - c) / r, q0]
        else:
            # The pair above it: from the highest, b = q1 - a r and c = q0 - q1 r.
            q1 = b + a * r
            quadratic = [a, q1, c + q1 * r]
        qa, qb, qc = quadratic
        root = mpmath.sqrt(mpmath.mpc(qb * qb - 4 * qa * qc))
        if mpmath.im(root) == 0 and qb != 0:
            root = mpmath.sign(qb) * mpmath.re(root)
        q = -(qb + root) / 2
        roots += [q / qa, qc / q]
    return [mpmath.mpc(x) for x in roots]


def polished(p, x):
    """Newton's steps on p from x until they stop changing its digits."""
    c = [mpmath.mpf(q.numerator) / q.denominator for q in p]
    for _ in range(500):
        value = ((c[0] * x + c[1]) * x + c[2]) * x + c[3]
        slope = (3 * c[0] * x + 2 * c[1]) * x + c[2]
        if value == 0 or slope == 0:
            break
        step = value / slope
        x -= step
        if abs(step) <= abs(x) * mpmath.mpf(10) ** (5 - mpmath.mp.dps):
            break
    return x


def solve_at(line, dps):
    """The pattern and the rounded values, in the order the text report writes them."""
    mpmath.mp.dps = dps
    a, b, c, d = (Fraction(field.strip()) for field in line.split(","))
    p = [a, b, c, d]
    delta = 18 * a * b * c * d - 4 * b ** 3 * d + b * b * c * c - 4 * a * c ** 3 - 27 * a * a * d * d
    if delta == 0:
        g = gcd(p, [3 * a, 2 * b, c])
        if len(g) == 3:  # (x - r)^2
            return "triple", [round_fraction(-g[1] / 2)]
        twice = -g[1]
        separate = -b / a - 2 * twice
        return "double", [round_fraction(separate), round_fraction(twice)]

    roots = scaled_roots(p) if len(newton_segments(p)) <= 1 else roots_apart(p)
    on_cubic = lambda q: evaluate(p, q) == 0
    if delta > 0:
        real = sorted(mpmath.re(r) for r in roots)
        # With d = 0 one root is zero: the one nearest to it. The others are exactly a fraction only
        # where it is a root of the cubic other than zero.
        zero = min(range(3), key=lambda i: abs(real[i])) if d == 0 else None
        elsewhere = lambda q: q != 0 and on_cubic(q)
        return "distinct", [round_real(x, on_cubic if i == zero else elsewhere)
                            for i, x in enumerate(real)]
    real = min(roots, key=lambda r: abs(mpmath.im(r)))
    pair = max(roots, key=lambda r: mpmath.im(r))
    # The pair t +- i s and the real root r: r = -b/a - 2t (the roots add up to -b/a), so t is
    # exactly q where -b/a - 2q is a root; and (t^2 + s^2) r = -d/a, so s is exactly q > 0 where
    # r^3/4 + (b/2a) r^2 + (b^2/4a^2 + q^2) r + d/a shares a root with the cubic.
    real_part_is = lambda q: evaluate(p, -b / a - 2 * q) == 0
    imaginary_is = lambda q: q > 0 and len(
        gcd(p, [Fraction(1, 4), b / (2 * a), b * b / (4 * a * a) + q * q, d / a])) > 1
    return "complex", [round_real(mpmath.re(real), on_cubic),
                       round_real(mpmath.re(pair), real_part_is),
                       round_real(mpmath.im(pair), imaginary_is)]


def random_lines(count):
    """Coefficient lines of the kinds scripts type: whole numbers, decimals, exponents."""
    generator = random.Random(20261225)

    def number():
        kind = generator.randrange(3)
        sign = generator.choice(["", "-"])
        if kind == 0:
            return sign + str(generator.randrange(100))
        digits = str(generator.randrange(1, 10 ** generator.randint(1, 7)))
        if kind == 1:
            point = generator.randint(0, len(digits))
            return sign + (digits[:point] or "0") + "." + digits[point:]
        return sign + digits[0] + "." + digits[1:] + "e" + str(generator.randint(-8, 8))

    lines = []
    while len(lines) < count:
        line = ",".join(number() for _ in range(4))
        if Fraction(line.split(",")[0]) != 0:
            lines.append(line)
    return lines


def main():
    global DIGITS, PARTS
    arguments = sys.argv[1:]
    if arguments[0] == "--digits":
        DIGITS, PARTS = int(arguments[1]), True
        arguments = arguments[2:]
    count = 0
    if arguments[-1].isdigit():
        count = int(arguments.pop())
    *command, cases_path = arguments
    lines = []
    with open(cases_path) as cases:
        for raw in cases:
            line = raw.split("#", 1)[0].strip()
            if line:
                lines.append(line)
    lines += random_lines(count)
    run = subprocess.run(command, input="".join(l + "\n" for l in lines), capture_output=True,
                         text=True, timeout=120)
    if run.returncode != 0 or run.stderr:
        print("the program ended with status %d: %s" % (run.returncode, run.stderr))
        return 1
    written = run.stdout.splitlines(keepends=True)
    failures = 0
    for line in lines:
        expected = report(line)
        size = expected.count("\n")
        got = "".join(written[:size])
        del written[:size]
        if got != expected:
            failures += 1
            print("%s\n  expected:\n%s  written:\n%s" % (line, expected, got))
            break  # what follows is out of step
    if written and not failures:
        failures += 1
        print("written beyond the reports:\n" + "".join(written[:5]))
    print("%d of %d equations as the reference has them" % (len(lines) - failures, len(lines)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
