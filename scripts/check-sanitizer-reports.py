#!/usr/bin/env python3
"""Reads the sanitizer reports that a test run left (ASAN_OPTIONS, UBSAN_OPTIONS or
TSAN_OPTIONS with log_path=DIR/report) and fails on every memory error, every undefined
behaviour, every sanitizer crash or failed internal check, every leak that the project's
own code allocated, every thread report (a data race, a lock misused) that is not wholly
inside Mesa or JACK on a thread of theirs, and every report cut off before its end.

Leaks whose allocation stack never reaches the project's code are listed but pass:
system libraries without frame pointers (Mesa, libdbus under SDL) leave stacks that
stop inside the sanitizer runtime, which no suppression can name.

A thread report passes only when each of its racing accesses (for a report on locks,
each lock operation) is made inside Mesa's driver or JACK's library: the first frame of
the access's stack below the sanitizer's own interceptors (memcpy, pthread_mutex_lock
and the like) lies in one of them. Those libraries are not instrumented, so the hand-offs
between their own threads and the threads that call them look like races; the project's
code is, and one racing access made by it fails the report, wherever the other access is
and whatever lies lower down the stack (Mesa's locks are reached through the project's GL
calls, and the project's callbacks are called from inside libraries). A stack that could
not be restored proves nothing and fails.

Made inside a library is not enough: two threads of the project that meet inside Mesa
(each with a GL context of its own, one uploading from a buffer the other reads back
into) or on one of JACK's ring buffers race as surely as in the project's own code. So at
least one of the threads that made the operations must have been started by the library
its operation was made in: the first frame above pthread_create in the thread's creation
stack lies in it (llvmpipe's rasterizer threads, JACK's client thread), and its own
operation's stack holds no frame of the project: a library's thread that runs the
project's code (JACK's process thread calling the project's callback, a thread made by
jack_client_create_thread) races as the project does. The main thread, and every thread
whose start the report does not show in a library, is the project's.
A report that names no thread for its operations (a mutex misused, which
ThreadSanitizer reports from the operations alone) is judged by where they were made.

Every entry of DIR must be a report file: a directory or any other kind of entry there
fails the run, unread.

A report passes only when it reaches its end: for ThreadSanitizer its SUMMARY line and
the rule that closes it. A file that ends inside a report (its process killed while it
wrote) fails, whatever the part that is left says.

With --planted PROGRAM:N the run must also hold the race planted in the test program
PROGRAM's own code, in at least N of the report files (one per program image the run
started): a thread report every operation of which is made in PROGRAM, which fails as any
race of the project's code does. Those reports are set aside; found in fewer files, the
run fails, since its reports then prove nothing (the sanitizer's options were lost, the
build was not instrumented, or a report file was emptied by a later one).

Usage: check-sanitizer-reports.py [--planted PROGRAM:N] DIR
"""
import os
import re
import sys

PROJECT_FRAME = re.compile(r"\bsrc/(main|test)/")
# The project's programs (engine, engine_tests, engine_planted_race...): a frame in one of
# them is the project's even where its source line is not known.
PROJECT_MODULE = re.compile(r"^engine(?:_\w+)?$")
LEAK_BLOCK = re.compile(r"^(Direct|Indirect) leak of .*?(?=^(?:Direct|Indirect) leak of |^SUMMARY|\Z)", re.M | re.S)
# One ThreadSanitizer report runs from its warning to the line of '=' that closes it; a
# report cut off runs to the next rule or the end of its file.
THREAD_BLOCK = re.compile(r"^WARNING: ThreadSanitizer: .*?(?:^=+$|\Z)", re.M | re.S)
RULE = re.compile(r"^=+$")
# Failures whatever their stacks: the sanitizers' own errors, crashes and failed checks.
ALWAYS_FAILS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: ThreadSanitizer", "FATAL: ThreadSanitizer",
                "ThreadSanitizer:DEADLYSIGNAL", "ThreadSanitizer: CHECK failed")

# Libraries whose threads may race with those that call them: Mesa's DRI drivers
# (llvmpipe is swrast_dri.so, one file with all of Mesa's *_dri.so drivers) and JACK's
# client library (its lock-free ring buffer).
LIBRARIES = (("Mesa", re.compile(r"^\w+_dri\.so(?:\.\d+)*$")), ("JACK", re.compile(r"^libjack\.so(?:\.\d+)*$")))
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
# Who made an operation: "... by thread T3:", "... by main thread (mutexes: ...):",
# "... in thread T20:"; "previously acquired by the same thread" is the one named before.
OPERATION_THREAD = re.compile(r" (?:by|in) (?P<thread>main thread|thread T\d+)\b")
SAME_THREAD = " by the same thread "
# Where a thread was started: "Thread T8 'llvmpipe-7' (tid=3458, running) created by
# main thread at:", its creation stack below.
THREAD_CREATION = re.compile(r"^Thread (?P<id>T\d+)\b.* created by ")
PLANTED = re.compile(r"^(?P<program>[^:\s]+):(?P<files>[1-9]\d*)$")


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


def first_own_frame(frames):
    """The first frame below the sanitizer's runtime: where an operation was made, or the
    frame above pthread_create in a creation stack. None when the stack is not there."""
    return next((frame for frame in frames if not is_runtime(frame)), None)


def module_of(frame):
    module = FRAME_MODULE.search(frame)
    return module.group("module") if module else None


def is_project(frame):
    return bool(PROJECT_FRAME.search(frame) or PROJECT_MODULE.match(module_of(frame) or ""))


def library_of(frame):
    """Mesa or JACK when the frame lies in one of them, else None."""
    module = module_of(frame) or ""
    return next((name for name, pattern in LIBRARIES if pattern.match(module)), None)


def is_complete(block):
    """Whether a thread report reaches its end: its SUMMARY line, then the closing rule."""
    lines = [line for line in block.splitlines() if line.strip()]
    return len(lines) > 2 and bool(RULE.match(lines[-1])) and lines[-2].startswith("SUMMARY: ThreadSanitizer: ")


def ends_inside_a_report(text):
    """Whether a file ends on the rule that opens a report, before the report's first
    line (a report cut off later is a thread block of its own that is not complete)."""
    lines = [line for line in text.splitlines() if line.strip()]
    return bool(lines) and bool(RULE.match(lines[-1])) and not (len(lines) > 1 and lines[-2].startswith("SUMMARY:"))


def operations(block):
    """(name, thread, frame where it was made, the project's first frame in its stack) of
    each operation of a thread report; the thread is None when the report names none, the
    frame None when the stack is lost, the project's frame None when it holds none."""
    kind = block.split("ThreadSanitizer: ", 1)[1].split(" (pid=", 1)[0]
    found, thread = [], None
    for header, frames in stacks(block):
        leaked = kind == "thread leak" and LEAKED_THREAD.match(header)
        if not (header == "" or ACCESS.match(header) or LOCK_OPERATION.match(header) or leaked):
            continue
        if leaked:
            thread = "thread " + header.split()[1]
        elif SAME_THREAD not in header:
            named = OPERATION_THREAD.search(header)
            thread = named.group("thread") if named else None
        name = re.sub(r" at 0x[0-9a-fA-F]+| \(mutexes: [^)]*\)", "", header).rstrip(":") or "the operation"
        found.append((name, thread, first_own_frame(frames), next(filter(is_project, frames), None)))
    return found


def thread_starts(block):
    """The frame above pthread_create of each thread whose creation the report shows
    ("thread T8": its frame, or None when the stack is lost)."""
    return {"thread " + THREAD_CREATION.match(header).group("id"): first_own_frame(frames)
            for header, frames in stacks(block) if THREAD_CREATION.match(header)}


def judge_thread_report(block):
    """(why the thread report fails or None, its operations)."""
    if not is_complete(block):
        return "cut off before its end", []
    made = operations(block)
    if not made:
        return "no stack shows where it was made", made
    starts = thread_starts(block)
    # A library's thread that runs the project's code at one of its operations.
    running_project = {}
    vouched = False
    for name, thread, frame, project in made:
        if frame is None:
            return f"{name}: its stack could not be restored", made
        library = library_of(frame)
        if library is None:
            return f"{name}: made outside Mesa and JACK, at {frame.strip()}", made
        start = starts.get(thread)
        if start is None or library_of(start) != library:
            continue
        if project is None:
            vouched = True
        else:
            running_project.setdefault(thread, project)
    threads = list(dict.fromkeys(thread for _, thread, _, _ in made if thread))
    if threads and not vouched:
        libraries = " and ".join(sorted({library_of(frame) for _, _, frame, _ in made}))
        which = "threads it did not start" + (" or that run the project's code" if running_project else "")
        return (f"made inside {libraries} by {which}: "
                + "; ".join(describe_thread(thread, starts, running_project) for thread in threads)), made
    return None, made


def describe_thread(thread, starts, running_project):
    if thread == "main thread":
        return thread
    if starts.get(thread) is None:
        return f"{thread}, whose start the report does not show"
    described = f"{thread}, started at {starts[thread].strip()}"
    if thread in running_project:
        described += f", running the project's code at {running_project[thread].strip()}"
    return described


def check_file(text, planted_program=None):
    """What one report file holds: (its failures as (reason, text), the leaks passed, the
    thread reports passed, the reports of the race planted in planted_program)."""
    if any(marker in text for marker in ALWAYS_FAILS):
        return [("", text)], 0, 0, 0
    failures, leaks, thread_reports, planted = [], 0, 0, 0
    for block in LEAK_BLOCK.finditer(text):
        if PROJECT_FRAME.search(block.group(0)):
            failures.append(("", block.group(0)))
        else:
            leaks += 1
    for block in THREAD_BLOCK.finditer(text):
        reason, made = judge_thread_report(block.group(0))
        if not reason:
            thread_reports += 1
        elif planted_program and made and all(frame and module_of(frame) == planted_program for _, _, frame, _ in made):
            planted += 1
        else:
            failures.append((f" ({reason})", block.group(0)))
    if ends_inside_a_report(text):
        failures.append((" (the file ends inside a report)", "\n".join(text.rstrip().splitlines()[-10:])))
    return failures, leaks, thread_reports, planted


def main(argv):
    args, planted = argv[1:], None
    if len(args) == 3 and args[0] == "--planted" and PLANTED.match(args[1]):
        planted = PLANTED.match(args[1])
        args = args[2:]
    if len(args) != 1:
        print(__doc__)
        return 2
    program = planted["program"] if planted else None
    failures, leaks, thread_reports, planted_files = [], 0, 0, []
    for name in sorted(os.listdir(args[0])):
        path = os.path.join(args[0], name)
        if not os.path.isfile(path):
            # Sanitizers write files only: whatever else is there was not written by them,
            # and what it may hold is not read.
            kind = "a directory" if os.path.isdir(path) else "not a regular file"
            failures.append((name, f" ({kind}, not a report file: nothing in it was read)", ""))
            continue
        with open(path, errors="replace") as report:
            found = check_file(report.read(), program)
        failures += [(name, reason, text) for reason, text in found[0]]
        leaks += found[1]
        thread_reports += found[2]
        if found[3]:
            planted_files.append(name)
    for name, reason, text in failures:
        print(f"==== {name}{reason}\n{text}")
    print(f"sanitizer reports: {len(failures)} failed; passed: {leaks} leaks outside the project's code "
          f"(where no project frame shows) and {thread_reports} thread reports inside Mesa or JACK")
    if planted:
        wanted = int(planted["files"])
        files = f"{len(planted_files)} report file{'' if len(planted_files) == 1 else 's'}"
        if len(planted_files) < wanted:
            print(f"the race planted in {program} failed in {files} ({', '.join(planted_files) or 'none'}) of the "
                  f"{wanted} it must fail in: these reports prove nothing (the sanitizer's options lost, a build "
                  "without it, or a report file emptied by a later one)")
            return 1
        print(f"the race planted in {program} failed, as it must, in {files} ({', '.join(planted_files)}): "
              "set aside")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
