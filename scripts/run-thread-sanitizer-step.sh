#!/usr/bin/env bash
# CI's ThreadSanitizer step (.ci/run runs it last): the engine and its tests built with
# ThreadSanitizer into build-tsan, the suite, then the example played to its end (music,
# sync tracks, video, model) as a player and in tool mode, whose file watcher runs beside
# it, and last a race planted in a program of its own, which the reports must show.
# Non-zero when a test fails twice, the example does not play to its end, a thread report
# is not wholly inside Mesa or JACK on a thread of theirs or is cut off, or the planted
# race is not reported. Ends with the tests that passed only on their retry. JOBS as in
# test.sh.
set -uo pipefail
cd "$(dirname "$0")/.."
began=$SECONDS
status=0

# A report does not change a process's exit status (exitcode=0): every report goes to a
# file, read after the run by check-sanitizer-reports.py, which passes a report only when
# each racing access (or lock operation) is made inside Mesa or JACK, whose code is not
# instrumented and whose hand-offs look like races, and one of the threads that made them
# is one that library started. ThreadSanitizer's own suppressions
# cannot say that: a "race:" rule matches any frame of either access's stack (and of the
# threads' creation), so a rule for Mesa hides every race of the project's code that
# reaches Mesa through a GL call, or races against Mesa's copy of the project's data; a
# "called_from_lib:" rule ignores every memcpy and lock Mesa makes, the copy of a project
# buffer that an upload reads among them. So there is no list.
#
# Every program of the build names its file after the moment its image started
# (src/test/sanitizers/ReportFilePerImage.c), so that no later process with the same id
# empties it. The sanitizer reports a race on an address only once unless told otherwise
# (suppress_equal_addresses): a race of the project's code would go unseen on memory
# where Mesa's threads had raced before.
thread_reports=$(mktemp -d)
export TSAN_OPTIONS="log_path=$thread_reports/report:exitcode=0:suppress_equal_addresses=0"
# Mesa draws on the calling thread alone, without llvmpipe's rasterizer threads: Debian
# 12's Mesa frees a drawing's fence while the rasterizer thread that signalled it still
# holds its lock, which the sanitizer reports and then fails its own deadlock check on,
# ending the program in the middle of a test or of the example. The project's own
# threads race inside Mesa as before (two of them with GL contexts of their own still
# fail the step), and its own races are where they were.
export LP_NUM_THREADS=0

# The instrumentation slows every thread many times over: a test that waits for the
# audio device or a peer within its limits may miss them once, so a failed test runs a
# second time (a fault that fails it every time still fails CI; reports of both runs
# count, and the tests that needed the second run are named at the end).
retry_log=build-tsan/Testing/Temporary/LastTest.log
rm -f "$retry_log"
BUILD_DIR=build-tsan BUILD_TYPE=Debug TARGETS="engine engine_tests engine_planted_race" \
  CMAKE_ARGS="-DENGINE_WARNINGS_AS_ERRORS=ON -DENGINE_TSAN=ON" bash ./test.sh --repeat until-pass:2 || status=$?

example_log=$(mktemp)
for tool in false true; do
  # The example ends by itself at its end ("Demo finished."); the limit only ends a hang.
  example_status=0
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout -s KILL 600 build-tsan/engine \
    --project-path=examples --log-file= --log-level=1 --tool=$tool --show-menu=false \
    --fullscreen=false --resolution=640x360 --audio-timer-source=true >"$example_log" 2>&1 || example_status=$?
  if [ "$example_status" -ne 0 ] || ! grep -q "^Demo finished\.$" "$example_log"; then
    echo "The example under ThreadSanitizer (tool mode: $tool) did not play to its end (status $example_status):"
    tail -n 30 "$example_log"
    status=1
  else
    echo "The example under ThreadSanitizer (tool mode: $tool) played to its end."
  fi
done
rm -f "$example_log"

# Proof that the sanitizer watched the runs above: a race planted in a program of the
# build, run with the step's options, must be reported by each of its two images (it runs
# exec on itself, keeping its process id) and fail there. The checker sets those reports
# aside; it fails the step when it does not find them (the options lost, a build without
# the sanitizer, a report file emptied).
build-tsan/engine_planted_race || status=1

echo "Thread reports of the step: $thread_reports"
python3 scripts/check-sanitizer-reports.py --planted engine_planted_race:2 "$thread_reports" || status=1
echo "ThreadSanitizer step: $((SECONDS - began)) s, status $status"
if [ -f "$retry_log" ]; then
  python3 scripts/report-retried-tests.py "$retry_log"
else
  echo "Tests that passed only on their retry: unknown, the suite did not run"
fi
exit $status
