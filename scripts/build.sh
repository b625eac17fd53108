#!/usr/bin/env bash
# Configures and builds the engine, its tests and benchmarks into build/ (Release).
# JOBS limits the parallel compile jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}"
