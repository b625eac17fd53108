#!/usr/bin/env python3
"""Reads the sanitizer reports that a test run left (ASAN_OPTIONS=log_path=DIR/report)
and fails on every memory error, every undefined behaviour, and every leak that the
project's own code allocated.

Leaks whose allocation stack never reaches the project's code are listed but pass:
system libraries without frame pointers (Mesa, libdbus under SDL) leave stacks that
stop inside the sanitizer runtime, which no suppression can name.

Usage: check-sanitizer-reports.py DIR
"""
import os
import re
import sys

PROJECT_FRAME = re.compile(r"\bsrc/(main|test)/")
LEAK_BLOCK = re.compile(r"^(Direct|Indirect) leak of .*?(?=^(?:Direct|Indirect) leak of |^SUMMARY|\Z)", re.M | re.S)


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    failures, foreign_leaks = [], 0
    for name in sorted(os.listdir(argv[1])):
        with open(os.path.join(argv[1], name), errors="replace") as report:
            text = report.read()
        if "ERROR: AddressSanitizer" in text or "runtime error:" in text:
            failures.append((name, text))
            continue
        for block in LEAK_BLOCK.finditer(text):
            if PROJECT_FRAME.search(block.group(0)):
                failures.append((name, block.group(0)))
            else:
                foreign_leaks += 1
    for name, text in failures:
        print(f"==== {name}\n{text}")
    print(f"sanitizer reports: {len(failures)} in the project's code, "
          f"{foreign_leaks} leaks outside it (allocated where no project frame shows)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
