#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test; extra arguments go to ctest.
# JOBS limits parallel compile jobs and tests (default: one per processor); BUILD_DIR,
# BUILD_TYPE, CMAKE_ARGS and TARGETS choose the build as in scripts/build.sh.
# Rendering tests use Mesa through SDL's offscreen driver; tests that need a real X
# window get an Xvfb display of their own when none is set.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
# Includes must point down the layers before anything is built.
python3 ./scripts/check-layers.py
./scripts/build.sh

xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  # Xvfb picks a free display number and writes it to descriptor 3.
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ -s "$display_file" ]; then
    export DISPLAY=":$(head -n 1 "$display_file")"
  fi
  rm -f "$display_file"
fi

cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" "$@"
