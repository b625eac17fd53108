#!/usr/bin/env bash
# Configures and builds the engine, its tests and benchmarks (Release, into build/).
# JOBS limits the parallel compile jobs (default: one per processor). BUILD_DIR and
# BUILD_TYPE choose another build, CMAKE_ARGS adds configure options (e.g.
# "-DENGINE_SANITIZERS=ON") and TARGETS builds only the targets named.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
# shellcheck disable=SC2086 # CMAKE_ARGS and TARGETS are lists of words
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" ${CMAKE_ARGS:-} >/dev/null
# shellcheck disable=SC2086
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}" ${TARGETS:+--target $TARGETS}
