#!/usr/bin/env bash
# Runs every benchmark of engine_benchmarks once and briefly, each in a process of its
# own under a time limit, so that a benchmark that hangs, crashes (at exit as well),
# fails its own checks or reports an error fails the run. The figures of such a run
# mean nothing: it proves that the benchmarks still work, not how fast anything is.
#
# BUILD_DIR chooses the build (default: build); BENCHMARK_TIME_LIMIT the seconds one
# benchmark may take (default: 300). Extra arguments go to every benchmark run.
# ENGINE_BENCHMARK_BRIEF=1 reaches the benchmarks, which may shorten their own runs.
set -uo pipefail
cd "$(dirname "$0")/.."
binary="${BUILD_DIR:-build}/engine_benchmarks"
limit=${BENCHMARK_TIME_LIMIT:-300}
export ENGINE_BENCHMARK_BRIEF=1
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

if ! names=$("$binary" --benchmark_list_tests); then
  echo "run-benchmarks-once: could not list the benchmarks of $binary" >&2
  exit 1
fi
if [ -z "$names" ]; then
  echo "run-benchmarks-once: $binary lists no benchmark" >&2
  exit 1
fi

output=$(mktemp)
trap 'rm -f "$output"' EXIT
failures=()
count=0
start=$SECONDS
while IFS= read -r name; do
  count=$((count + 1))
  # The filter is a regular expression: the name is matched exactly.
  pattern="^$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
  began=$SECONDS
  # Run from the build directory, like the tests: files a benchmark writes stay there.
  (cd "$(dirname "$binary")" && timeout -s KILL "$limit" "./$(basename "$binary")" \
    --benchmark_filter="$pattern" --benchmark_min_time=0.01 "$@") >"$output" 2>&1
  status=$?
  reason=""
  if [ "$status" -eq 137 ]; then
    reason="did not end within ${limit} s"
  elif [ "$status" -ne 0 ]; then
    reason="ended with status $status"
  elif grep -q "ERROR OCCURRED" "$output"; then
    reason="reported an error"
  elif ! grep -q -F -- "$name" "$output"; then
    reason="did not run"
  fi
  if [ -n "$reason" ]; then
    failures+=("$name: $reason")
    echo "FAILED $name ($reason, $((SECONDS - began)) s):"
    tail -n 30 "$output"
  else
    echo "ok     $name ($((SECONDS - began)) s)"
  fi
done <<<"$names"

echo "run-benchmarks-once: $count benchmark(s) in $((SECONDS - start)) s, ${#failures[@]} failed"
for failure in "${failures[@]}"; do
  echo "  $failure"
done
[ "${#failures[@]}" -eq 0 ]
