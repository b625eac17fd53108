#!/usr/bin/env bash
# Installs what is needed, builds in Release and starts the engine. Extra arguments
# go to the engine.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
./build/engine --version "$@" || true
./build/engine --help || true
