#!/usr/bin/env python3
"""Reads the sanitizer reports that a test run left (ASAN_OPTIONS, UBSAN_OPTIONS or
TSAN_OPTIONS with log_path=DIR/report) and fails on every memory error, every undefined
behaviour, every sanitizer crash, every leak that the project's own code allocated and
every thread report (a data race, a lock misused) whose stacks hold the project's code.

Leaks whose allocation stack never reaches the project's code are listed but pass:
system libraries without frame pointers (Mesa, libdbus under SDL) leave stacks that
stop inside the sanitizer runtime, which no suppression can name. Thread reports that
show no project frame pass the same way: they are between threads of a system library
(the list of suppressions names those it can, with the reason for each).

Usage: check-sanitizer-reports.py DIR
"""
import os
import re
import sys

PROJECT_FRAME = re.compile(r"\bsrc/(main|test)/")
LEAK_BLOCK = re.compile(r"^(Direct|Indirect) leak of .*?(?=^(?:Direct|Indirect) leak of |^SUMMARY|\Z)", re.M | re.S)
# One ThreadSanitizer report runs from its warning to the line of '=' that closes it.
THREAD_BLOCK = re.compile(r"^WARNING: ThreadSanitizer: .*?(?=^=+$|\Z)", re.M | re.S)
# Failures whatever their stacks: the sanitizers' own errors and crashes.
ALWAYS_FAILS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: ThreadSanitizer", "FATAL: ThreadSanitizer",
                "ThreadSanitizer:DEADLYSIGNAL")


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    failures, foreign = [], {"leaks": 0, "thread reports": 0}
    for name in sorted(os.listdir(argv[1])):
        with open(os.path.join(argv[1], name), errors="replace") as report:
            text = report.read()
        if any(marker in text for marker in ALWAYS_FAILS):
            failures.append((name, text))
            continue
        for kind, pattern in (("leaks", LEAK_BLOCK), ("thread reports", THREAD_BLOCK)):
            for block in pattern.finditer(text):
                if PROJECT_FRAME.search(block.group(0)):
                    failures.append((name, block.group(0)))
                else:
                    foreign[kind] += 1
    for name, text in failures:
        print(f"==== {name}\n{text}")
    print(f"sanitizer reports: {len(failures)} in the project's code, "
          f"{foreign['leaks']} leaks and {foreign['thread reports']} thread reports outside it "
          f"(where no project frame shows)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
