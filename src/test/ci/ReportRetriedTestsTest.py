#!/usr/bin/env python3
"""CI's report of retried tests (scripts/report-retried-tests.py) on the log of a real
ctest run with "--repeat until-pass:2", as CI runs the ThreadSanitizer suite: a project
of its own whose tests fail once, time out once, fail every time, skip or pass."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "..", "scripts", "report-retried-tests.py")

# Each flaky test of the project leaves a mark on its first run, to fail only that one.
PROJECT = textwrap.dedent("""\
    cmake_minimum_required(VERSION 3.20)
    project(retries NONE)
    enable_testing()
    function(shell name script)
      add_test(NAME ${name} COMMAND sh -c "${script}")
    endfunction()
    shell(Flaky.FailsOnce "if [ -e once ]; then echo second run; else touch once; seq 1000 1099; echo 'Test.cpp:9: Failure'; echo 'Expected: 1'; echo '  Which is: 2'; echo; seq 2000 2099; exit 1; fi")
    shell(Flaky.HangsOnce "if [ -e hung ]; then exit 0; else touch hung; echo waiting; sleep 30; fi")
    set_tests_properties(Flaky.HangsOnce PROPERTIES TIMEOUT 2)
    shell(Broken.FailsAlways "echo always broken; exit 1")
    shell(Steady.Passes "echo fine")
    shell(Steady.Skips "echo '[  SKIPPED ] not here'")
    set_tests_properties(Steady.Skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
    """)


def report_of_run(project):
    with tempfile.TemporaryDirectory() as directory:
        source = os.path.join(directory, "source")
        build = os.path.join(directory, "build")
        os.makedirs(source)
        with open(os.path.join(source, "CMakeLists.txt"), "w") as lists:
            lists.write(project)
        cmake = os.environ.get("CMAKE_COMMAND", "cmake")
        ctest = os.environ.get("CTEST_COMMAND", "ctest")
        subprocess.run([cmake, "-S", source, "-B", build], check=True, capture_output=True)
        subprocess.run([ctest, "-j", "2", "--repeat", "until-pass:2"], cwd=build, capture_output=True)
        log = os.path.join(build, "Testing", "Temporary", "LastTest.log")
        run = subprocess.run([sys.executable, SCRIPT, log], capture_output=True, text=True)
    return run.returncode, run.stdout


class ReportRetriedTestsTest(unittest.TestCase):
    def test_the_tests_that_passed_on_their_retry_are_named_with_their_first_failure(self):
        code, output = report_of_run(PROJECT)
        self.assertEqual(code, 0, output)
        lines = output.splitlines()
        self.assertEqual(lines[0], "Tests that passed only on their retry: Flaky.FailsOnce, Flaky.HangsOnce", output)
        failed_once = output.index("---- Flaky.FailsOnce: its first run failed after ")
        hung_once = output.index("---- Flaky.HangsOnce: its first run failed after ")
        # A long output shows its failure messages and its end.
        first_failure = output[failed_once:hung_once]
        self.assertIn("\nTest.cpp:9: Failure\nExpected: 1\n  Which is: 2\n[... 204 lines in all; the last 20:]\n"
                      + "".join(f"{line}\n" for line in range(2080, 2100)), first_failure)
        self.assertNotIn("1050", first_failure)
        self.assertNotIn("second run", output)
        self.assertIn("waiting\n", output[hung_once:])
        for steady in ("Broken.FailsAlways", "Steady.Passes", "Steady.Skips"):
            self.assertNotIn(steady, output)

    def test_a_run_without_retries_says_so(self):
        code, output = report_of_run('cmake_minimum_required(VERSION 3.20)\nproject(p NONE)\nenable_testing()\n'
                                     'add_test(NAME Steady.Passes COMMAND sh -c "echo fine")\n')
        self.assertEqual((code, output), (0, "Tests that passed only on their retry: none\n"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
