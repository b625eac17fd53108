#!/usr/bin/env bash
# Installs what is needed, builds the engine (Release, the program only) and plays the
# example project (examples/), or your own with --project-path=<directory>.
# Extra arguments go to the engine and win over the ones given here.
# With a display the engine simply plays. Without one it plays on a private Xvfb screen
# of WIDTH x HEIGHT (default 1280x720) and is recorded, picture and sound, into a video
# (VIDEO, default build/example-<time>.mp4) whose path is printed at the end; see
# scripts/record.sh.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
# The tests and benchmarks are not needed to play: test.sh builds them.
TARGETS=engine ./scripts/build.sh

# The log stays on this console; the first occurrence of an option counts, so the
# caller's arguments come first.
# The demo's clock follows its music.
arguments=("$@" --project-path=examples --log-file= --audio-timer-source=true)

if [ -n "${DISPLAY:-}" ]; then
  status=0
  ./build/engine "${arguments[@]}" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "The demo failed: the engine ended with status $status (its log above says why)." >&2
  fi
  exit "$status"
fi
VIDEO=${VIDEO:-$PWD/build/example-$(date +%Y%m%d-%H%M%S).mp4} exec ./scripts/record.sh ./build/engine "${arguments[@]}"
