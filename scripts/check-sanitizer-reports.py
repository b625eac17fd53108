#!/usr/bin/env python3
"""Reads the sanitizer reports that a test run left (ASAN_OPTIONS, UBSAN_OPTIONS or
TSAN_OPTIONS with log_path=DIR/report) and fails on every memory error, every undefined
behaviour, every sanitizer crash or failed internal check, every leak that the project's
own code allocated and every thread report (a data race, a lock misused) that is not
wholly inside Mesa or JACK.

Leaks whose allocation stack never reaches the project's code are listed but pass:
system libraries without frame pointers (Mesa, libdbus under SDL) leave stacks that
stop inside the sanitizer runtime, which no suppression can name.

A thread report passes only when each of its racing accesses (for a report on locks,
each lock operation) is made inside Mesa's driver or JACK's library: the first frame of
the access's stack below the sanitizer's own interceptors (memcpy, pthread_mutex_lock
and the like) lies in one of them. Those libraries are not instrumented, so the hand-offs
between their own threads look like races; the project's code is, and one racing access
made by it fails the report, wherever the other access is and whatever lies lower down
the stack (Mesa's locks are reached through the project's GL calls, and the project's
callbacks are called from inside libraries). A stack that could not be restored proves
nothing and fails.

Usage: check-sanitizer-reports.py DIR
"""
import os
import re
import sys

PROJECT_FRAME = re.compile(r"\bsrc/(main|test)/")
LEAK_BLOCK = re.compile(r"^(Direct|Indirect) leak of .*?(?=^(?:Direct|Indirect) leak of |^SUMMARY|\Z)", re.M | re.S)
# One ThreadSanitizer report runs from its warning to the line of '=' that closes it.
THREAD_BLOCK = re.compile(r"^WARNING: ThreadSanitizer: .*?(?=^=+$|\Z)", re.M | re.S)
# Failures whatever their stacks: the sanitizers' own errors, crashes and failed checks.
ALWAYS_FAILS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: ThreadSanitizer", "FATAL: ThreadSanitizer",
                "ThreadSanitizer:DEADLYSIGNAL", "ThreadSanitizer: CHECK failed")

# Libraries whose threads may race among themselves: Mesa's DRI drivers (llvmpipe is
# swrast_dri.so, one file with all of Mesa's *_dri.so drivers) and JACK's client library
# (its lock-free ring buffer).
LIBRARY_MODULE = re.compile(r"^(?:\w+_dri\.so|libjack\.so)(?:\.\d+)*$")
# The sanitizer's runtime and interceptors: the frames above where an access was made.
RUNTIME_MODULE = re.compile(r"^libtsan\.so")
RUNTIME_SOURCE = re.compile(r"/libsanitizer/|/compiler-rt/lib/")
RUNTIME_FUNCTION = re.compile(r"^_*(?:interceptor_|tsan_)")

FRAME = re.compile(r"^\s+#\d+\s+(?P<function>\S+)")
FRAME_MODULE = re.compile(r"\((?P<module>[^()\s]+)\+0x[0-9a-fA-F]+\)\s*$")
# The stacks that say where a report's operations were made; the others (where the
# memory came from, where a mutex or thread was created) tell only the context.
ACCESS = re.compile(r"^(?:Previous )?(?:[Aa]tomic )?(?:[Rr]ead|[Ww]rite) of size "
                    r"|^(?:Previous )?(?:[Mm]odifying|[Rr]ead-only) access of ")
LOCK_OPERATION = re.compile(r"^(?:and:$|Mutex M\d+ acquired here while holding|Mutex M\d+ previously acquired by)")
LEAKED_THREAD = re.compile(r"^Thread T\d+ .*created by .*at:$")


def stacks(block):
    """The (header, frames) of each stack of a thread report, in order. A report on locks
    opens with a stack that has no header; its header is ''."""
    found = []
    header, frames = "", []
    for line in block.splitlines()[1:]:
        if FRAME.match(line):
            frames.append(line)
            continue
        text = line.strip()
        if not text or text.startswith("[failed to restore"):
            continue
        if text.startswith("SUMMARY:"):
            break
        if header or frames:
            found.append((header, frames))
        header, frames = text, []
    if header or frames:
        found.append((header, frames))
    return found


def is_runtime(frame):
    module = FRAME_MODULE.search(frame)
    return bool((module and RUNTIME_MODULE.match(module.group("module"))) or RUNTIME_SOURCE.search(frame)
                or RUNTIME_FUNCTION.match(FRAME.match(frame).group("function")))


def made_outside_the_libraries(block):
    """Why the thread report fails, or None when each of its operations is made inside
    Mesa or JACK."""
    kind = block.split("ThreadSanitizer: ", 1)[1].split(" (pid=", 1)[0]
    operations = [(header, frames) for header, frames in stacks(block)
                  if header == "" or ACCESS.match(header) or LOCK_OPERATION.match(header)
                  or (kind == "thread leak" and LEAKED_THREAD.match(header))]
    if not operations:
        return "no stack shows where it was made"
    for header, frames in operations:
        name = re.sub(r" at 0x[0-9a-fA-F]+| \(mutexes: [^)]*\)", "", header).rstrip(":") or "the operation"
        made = next((frame for frame in frames if not is_runtime(frame)), None)
        if made is None:
            return f"{name}: its stack could not be restored"
        module = FRAME_MODULE.search(made)
        if not module or not LIBRARY_MODULE.match(module.group("module")):
            return f"{name}: made outside Mesa and JACK, at {made.strip()}"
    return None


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    failures, passed = [], {"leaks": 0, "thread reports": 0}
    for name in sorted(os.listdir(argv[1])):
        with open(os.path.join(argv[1], name), errors="replace") as report:
            text = report.read()
        if any(marker in text for marker in ALWAYS_FAILS):
            failures.append((name, "", text))
            continue
        for block in LEAK_BLOCK.finditer(text):
            if PROJECT_FRAME.search(block.group(0)):
                failures.append((name, "", block.group(0)))
            else:
                passed["leaks"] += 1
        for block in THREAD_BLOCK.finditer(text):
            reason = made_outside_the_libraries(block.group(0))
            if reason:
                failures.append((name, f" ({reason})", block.group(0)))
            else:
                passed["thread reports"] += 1
    for name, reason, text in failures:
        print(f"==== {name}{reason}\n{text}")
    print(f"sanitizer reports: {len(failures)} failed; passed: {passed['leaks']} leaks outside the project's code "
          f"(where no project frame shows) and {passed['thread reports']} thread reports inside Mesa or JACK")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
