#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test. Rendering tests use Mesa
# through SDL's offscreen driver; tests that need a real X window get an Xvfb display.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh

xvfb_pid=""
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  export DISPLAY=:97
  Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
fi
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

cd build
ctest --output-on-failure -j "$(nproc)" "$@"
