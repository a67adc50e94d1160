#!/usr/bin/env python3
"""The JSON lines of `cubic --json` read by Python's json module and by jq, as a script reads them.

  json_lines_check.py CUBIC MAKE_SESSION

Over the coefficient lines of a varied generated session (integers, decimals, exponents, near
repeated roots, refused lines, a = 0) and a few lines of odd bytes, in both modes:
- every line of standard output is one JSON object and nothing else is written;
- the keys and their types are always those of the solved or of the refused form;
- `line` counts the input lines, blank ones included, and `input` gives each line back (its bytes
  that are not UTF-8 as the text \\xHH);
- a solved line names its pattern with the roots ordered by real part, then imaginary part, the
  multiplicities adding up to three, and the very values that the text report prints;
- a refused line carries the text that the text form writes on standard error;
- jq takes the stream: the real roots of the distinct equations, as the README's example picks
  them, are those Python finds.
"""

import json
import re
import subprocess
import sys
from decimal import Decimal

cubic, make_session = sys.argv[1], sys.argv[2]

session = subprocess.run([make_session, "3000", "11"], check=True, capture_output=True).stdout
# The session's coefficient lines, without the answers at its questions.
lines = [raw for raw in session.split(b"\n") if not re.match(rb"[yYnN]", raw)][:3000]
lines += [b"", b"  \t", b"1,\xff,2,3", b"1,\xc3\xa9,2,3", b'1,"\\,2,3', b"1,\x1b[2J,2,3",
          b"1,-6,11,-6\r"]
stdin = b"\n".join(lines) + b"\n"

SOLVED = {"line": int, "input": str, "exact": bool, "digits": int, "pattern": str, "roots": list}
REFUSED = {"line": int, "input": str, "error": str}
ROOT = {"re": str, "im": str, "multiplicity": int}
PATTERNS = {"distinct": [1, 1, 1], "double": [1, 2], "triple": [3], "complex": [1, 1, 1]}


def fail(message):
    print("json_lines_check: " + message)
    sys.exit(1)


def given(raw):
    """A line as the JSON gives it back: without a CR of a CR LF line end, and its bytes outside
    UTF-8 as \\xHH."""
    if raw.endswith(b"\r"):
        raw = raw[:-1]
    text = raw.decode("utf-8", errors="backslashreplace")
    return re.sub(r"\\x([0-9a-f]{2})", lambda m: "\\x" + m.group(1).upper(), text)


def text_values(report):
    """The values a text report prints, in its order."""
    return re.findall(r"(?:x1=x2=x3=|x2=x3=|x1  =|x2,3=|x[123]=|i \*)\s?(-?[0-9][0-9.e+-]*)",
                      report)


for mode in ([], ["--exact"]):
    json_run = subprocess.run([cubic, "--json", *mode], input=stdin, capture_output=True)
    if json_run.stderr:
        fail("--json wrote on standard error: %r" % json_run.stderr[:200])
    objects = []
    for text in json_run.stdout.decode("utf-8").split("\n")[:-1]:
        if not text.isascii():
            fail("a line beyond ASCII: %r" % text)
        objects.append(json.loads(text))
    numbered = [k + 1 for k, raw in enumerate(lines) if raw.strip(b" \t")]
    if [o["line"] for o in objects] != numbered:
        fail("the line numbers are not those of the non-blank input lines")
    any_refused = False
    for o in objects:
        raw = lines[o["line"] - 1]
        schema = REFUSED if "error" in o else SOLVED
        if set(o) != set(schema) or any(type(o[k]) is not t for k, t in schema.items()):
            fail("keys or types off the schema: %r" % o)
        if o["input"] != given(raw):
            fail("input %r given back as %r" % (raw, o["input"]))
        if "error" in o:
            any_refused = True
            continue
        roots = o["roots"]
        if any(set(r) != set(ROOT) or any(type(r[k]) is not t for k, t in ROOT.items())
               for r in roots):
            fail("a root off the schema: %r" % o)
        if [r["multiplicity"] for r in sorted(roots, key=lambda r: r["multiplicity"])] != \
                sorted(PATTERNS[o["pattern"]]):
            fail("multiplicities do not fit the pattern: %r" % o)
        keys = [(Decimal(r["re"]), Decimal(r["im"])) for r in roots]
        if keys != sorted(keys):
            fail("roots not by real part, then imaginary part: %r" % o)
        if o["exact"] != bool(mode) or o["digits"] != 7:
            fail("mode or digits off: %r" % o)
    if (json_run.returncode == 1) != any_refused:
        fail("status %d with refusals %s" % (json_run.returncode, any_refused))

    # The text form on the same lines: its reports and refusals, line by line, give the same
    # values and texts.
    text_run = subprocess.run([cubic, *mode, "-"], input=stdin, capture_output=True)
    reports = re.split(r"(?m)^(?=three |1 )", text_run.stdout.decode())[1:]
    refusals = [re.sub(r"^cubic: .*?: (?=[A-Za-z])", "", line, count=1)
                for line in text_run.stderr.decode("utf-8", "replace").split("\n")[:-1]]
    solved = [o for o in objects if "error" not in o]
    refused = [o for o in objects if "error" in o]
    if len(reports) != len(solved) or len(refusals) != len(refused):
        fail("%d reports and %d refusals against %d and %d objects"
             % (len(reports), len(refusals), len(solved), len(refused)))
    for report, o in zip(reports, solved):
        printed = sorted(Decimal(v) for v in text_values(report))
        from_json = sorted({Decimal(r["re"]) for r in o["roots"]} |
                           {abs(Decimal(r["im"])) for r in o["roots"] if r["im"] != "0"})
        if sorted(set(printed)) != from_json:
            fail("values %r in the text, %r in the JSON" % (printed, from_json))
    for error, o in zip(refusals, refused):
        if not error.endswith(o["error"]):
            fail("refusal %r in the text, %r in the JSON" % (error, o["error"]))

    # jq, as the README shows it: the real roots of the equations with three distinct ones.
    jq = subprocess.run(["jq", "-r", 'select(.pattern == "distinct") | .roots[].re'],
                        input=json_run.stdout, capture_output=True, check=True)
    wanted = [r["re"] for o in solved if o["pattern"] == "distinct" for r in o["roots"]]
    if jq.stdout.decode().split() != wanted:
        fail("jq picked other roots than Python")
    print("json_lines_check: %s%d objects, %d refused, read by json and jq alike"
          % ("--exact: " if mode else "", len(objects), len(refused)))
