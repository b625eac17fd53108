#!/usr/bin/env python3
"""CI's sanitizer report checker (scripts/check-sanitizer-reports.py) on report texts of
known verdict: every file under reports/pass must pass, every file under reports/fail
must fail. Each runs alone in a directory, as a process's report file of a test run, and
all of them together; the ThreadSanitizer step's run, which must hold the race planted in
its own test program, is checked on them too."""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "..", "..", "..", "scripts", "check-sanitizer-reports.py")
REPORTS = os.path.join(HERE, "reports")

# Why each thread report fails: the operation the checker names and where it was made.
FAILING_OPERATION = {
    "tsan-project-write-against-an-upload.txt":
        "(Write of size 4 by thread T20: made outside Mesa and JACK, at #0 calculateFft(",
    "tsan-project-write-against-mesas-copy-for-an-upload.txt":
        "(Write of size 4 by thread T19: made outside Mesa and JACK, at #0 calculateFft(",
    "tsan-two-project-threads.txt":
        "(Read of size 8 by thread T3: made outside Mesa and JACK, at #0 std::vector<FileRefreshManager::Pending",
    "tsan-project-callback-called-inside-a-library.txt":
        "(Read of size 3 by thread T7: made outside Mesa and JACK, at #1 std::vector<unsigned char",
    "tsan-project-lock-order-inversion.txt":
        "(Mutex M97 acquired here while holding mutex M118 in thread T20: made outside Mesa and JACK, "
        "at #1 __gthread_mutex_lock",
    "tsan-two-project-threads-inside-mesa.txt":
        "(made inside Mesa by threads it did not start: thread T18, started at #1 std::thread::_M_start_thread",
    "tsan-two-project-threads-on-one-jack-ring.txt":
        "(made inside JACK by threads it did not start: thread T4, started at #1 std::thread::_M_start_thread",
    "tsan-jack-thread-running-a-project-callback.txt":
        "(made inside JACK by threads it did not start or that run the project's code: thread T19, started at "
        "#1 <null> <null> (libjack.so.0+0x30181), running the project's code at #3 (anonymous namespace)::"
        "takeQueuedEvents(unsigned int, void*) ../src/test/io/JackProcessCallback.cpp:41 (engine_tests+0x6d21f4); "
        "main thread)",
    "tsan-cut-off-report.txt": "(cut off before its end)",
    "tsan-planted-race.txt": "(Write of size 4 by thread T1: made outside Mesa and JACK, at #0 operator() ",
}
# The step's own test program and the number of its images (it runs exec once).
PLANTED = "engine_planted_race:2"
PLANTED_REPORT = os.path.join(REPORTS, "fail", "tsan-planted-race.txt")


def fixtures(verdict):
    directory = os.path.join(REPORTS, verdict)
    return sorted(os.path.join(directory, name) for name in os.listdir(directory))


def check(paths, *options):
    """The checker's exit status and output on a directory that holds the given reports."""
    with tempfile.TemporaryDirectory() as directory:
        for number, path in enumerate(paths):
            shutil.copy(path, os.path.join(directory, f"report.{1000 + number}"))
        run = subprocess.run([sys.executable, CHECKER, *options, directory], capture_output=True, text=True)
    return run.returncode, run.stdout


def load_checker():
    spec = importlib.util.spec_from_file_location("check_sanitizer_reports", CHECKER)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class CheckSanitizerReportsTest(unittest.TestCase):
    def test_each_report_alone_gets_its_verdict(self):
        for verdict, status in (("pass", 0), ("fail", 1)):
            for path in fixtures(verdict):
                name = os.path.basename(path)
                with self.subTest(report=name):
                    code, output = check([path])
                    self.assertEqual(code, status, output)
                    self.assertIn(f"sanitizer reports: {status} failed;", output)
                    if name in FAILING_OPERATION:
                        self.assertIn(FAILING_OPERATION[name], output)

    def test_one_run_of_many_processes_fails_on_each_failing_report_and_counts_the_others(self):
        failing = fixtures("fail")
        code, output = check(fixtures("pass") + failing)
        self.assertEqual(code, 1, output)
        self.assertIn(f"sanitizer reports: {len(failing)} failed; passed: 2 leaks outside the project's code "
                      "(where no project frame shows) and 3 thread reports inside Mesa or JACK", output)

    def test_a_run_without_reports_passes_when_no_planted_race_is_asked_for(self):
        self.assertEqual(check([])[0], 0)

    def test_an_entry_that_is_not_a_report_file_fails_unread(self):
        # A directory left among the reports (or made there by a test) is named, and fails
        # the run, whatever it holds; the reports beside it are read as ever.
        with tempfile.TemporaryDirectory() as directory:
            shutil.copy(PLANTED_REPORT, os.path.join(directory, "report.1"))
            os.mkdir(os.path.join(directory, "report.2"))
            shutil.copy(fixtures("pass")[0], os.path.join(directory, "report.2", "report.3"))
            os.mkfifo(os.path.join(directory, "report.4"))
            run = subprocess.run([sys.executable, CHECKER, directory], capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertEqual(run.stderr, "")
        self.assertIn("==== report.2 (a directory, not a report file: nothing in it was read)", run.stdout)
        self.assertIn("==== report.4 (not a regular file, not a report file: nothing in it was read)", run.stdout)
        self.assertIn("sanitizer reports: 3 failed; passed: 0 leaks", run.stdout)

    def test_every_cut_of_a_whole_thread_report_fails(self):
        # A process killed while it wrote, or a file emptied and written again by another.
        checker = load_checker()
        for path in fixtures("pass"):
            with open(path) as report:
                lines = report.read().splitlines(keepends=True)
            if not any(line.startswith("WARNING: ThreadSanitizer: ") for line in lines):
                continue
            self.assertEqual(checker.check_file("".join(lines))[0], [], path)
            for end in range(1, len(lines)):
                cut = "".join(lines[:end])
                if not cut.strip():
                    continue
                with self.subTest(report=os.path.basename(path), lines=end):
                    self.assertNotEqual(checker.check_file(cut)[0], [], cut)

    def test_the_step_passes_only_with_its_planted_race_in_each_image_and_sets_it_aside(self):
        passing = fixtures("pass")
        inside_mesa = os.path.join(REPORTS, "fail", "tsan-two-project-threads-inside-mesa.txt")
        cases = (
            # (reports, exit status, reports failed, what the checker says of the planted race)
            ([], 1, 0, "failed in 0 report files (none) of the 2 it must fail in: these reports prove nothing"),
            # The first image's report emptied by the second, which has the same process id.
            (passing + [PLANTED_REPORT], 1, 0, "failed in 1 report file (report.1004) of the 2 it must fail in"),
            (passing + [PLANTED_REPORT] * 2, 0, 0, "failed, as it must, in 2 report files (report.1004, report.1005)"),
            (passing + [PLANTED_REPORT] * 2 + [inside_mesa], 1, 1, "failed, as it must, in 2 report files"),
        )
        for reports, status, failed, said in cases:
            with self.subTest(reports=[os.path.basename(path) for path in reports]):
                code, output = check(reports, "--planted", PLANTED)
                self.assertEqual(code, status, output)
                leaks, thread_reports = (1, 3) if reports else (0, 0)
                self.assertIn(f"sanitizer reports: {failed} failed; passed: {leaks} leaks outside the project's code "
                              f"(where no project frame shows) and {thread_reports} thread reports", output)
                self.assertIn(f"the race planted in engine_planted_race {said}", output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
