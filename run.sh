#!/usr/bin/env bash
# Installs what is needed, builds in Release and starts the engine; extra arguments go
# to the engine. The player is not built yet: until it is, the engine shows its version
# and usage, and runs its start-up with the given arguments when there are any.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
# An empty --log-file keeps the engine's output on this console instead of stdout.log.
./build/engine --log-file= --version
./build/engine --log-file= --help
if [ $# -gt 0 ]; then
  exec ./build/engine --log-file= "$@"
fi
