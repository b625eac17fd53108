#!/usr/bin/env python3
"""CI's sanitizer report checker (scripts/check-sanitizer-reports.py) on report texts of
known verdict: every file under reports/pass must pass, every file under reports/fail
must fail. Each runs alone in a directory, as a process's report file of a test run, and
all of them together."""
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
}


def fixtures(verdict):
    directory = os.path.join(REPORTS, verdict)
    return sorted(os.path.join(directory, name) for name in os.listdir(directory))


def check(paths):
    """The checker's exit status and output on a directory that holds the given reports."""
    with tempfile.TemporaryDirectory() as directory:
        for number, path in enumerate(paths):
            shutil.copy(path, os.path.join(directory, f"report.{1000 + number}"))
        run = subprocess.run([sys.executable, CHECKER, directory], capture_output=True, text=True)
    return run.returncode, run.stdout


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

    def test_a_run_without_reports_passes(self):
        self.assertEqual(check([])[0], 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
