#!/usr/bin/env python3
"""Names the tests of a ctest run with "--repeat until-pass:N" that failed before they
passed, each with the output of its first failure, read from ctest's log of the run
(Testing/Temporary/LastTest.log, which keeps every attempt). A retry keeps a test that
fails now and then from failing the run; it must not keep it from being seen.

Prints "Tests that passed only on their retry: none" when there is none. The exit status
is 0 either way: whether the run failed is ctest's to say.

Usage: report-retried-tests.py LOG
"""
import re
import sys

ATTEMPT = re.compile(r"^\d+/\d+ Testing: (?P<name>.+?)\n(?P<body>.*?)(?=^\d+/\d+ Testing: |\Z)", re.M | re.S)
OUTPUT = re.compile(r"^Output:\n-+\n(?P<output>.*?)^<end of output>\n(?P<after>.*)", re.M | re.S)
TIME = re.compile(r"^Test time = +(?P<seconds>[\d.]+) sec", re.M)
# Output longer than this shows its test framework's failure messages and its end.
WHOLE_OUTPUT_LINES = 80
LAST_LINES = 20


def attempts(log):
    """(name, passed, seconds, output) of every attempt, in the order ctest logged them."""
    for attempt in ATTEMPT.finditer(log):
        parts = OUTPUT.search(attempt.group("body"))
        if not parts:
            continue
        after = parts.group("after")
        result = after.split("-" * 10, 1)[-1].lstrip("-\n")
        time = TIME.search(after)
        yield (attempt.group("name").strip(), result.startswith("Test Pass"), time.group("seconds") if time else "?",
               parts.group("output"))


def excerpt(output):
    """The output, or when it is long, the failure messages of GoogleTest in it (a line
    ending in "Failure" up to the next blank line) and its last lines."""
    lines = output.rstrip("\n").split("\n")
    if len(lines) <= WHOLE_OUTPUT_LINES:
        return lines
    kept, inside = [], False
    for line in lines[:-LAST_LINES]:
        inside = line.endswith("Failure") or (inside and line.strip() != "")
        if inside:
            kept.append(line)
    return kept + [f"[... {len(lines)} lines in all; the last {LAST_LINES}:]"] + lines[-LAST_LINES:]


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    with open(argv[1], errors="replace") as log:
        text = log.read()
    runs = {}
    for name, passed, seconds, output in attempts(text):
        runs.setdefault(name, []).append((passed, seconds, output))
    retried = sorted(name for name, tries in runs.items() if len(tries) > 1 and tries[-1][0] and not tries[0][0])
    print(f"Tests that passed only on their retry: {', '.join(retried) if retried else 'none'}")
    for name in retried:
        _, seconds, output = runs[name][0]
        print(f"---- {name}: its first run failed after {seconds} s (every run's whole output is in {argv[1]}):")
        print("\n".join(excerpt(output)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
