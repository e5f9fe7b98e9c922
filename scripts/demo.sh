#!/usr/bin/env bash
# Installs what is missing, builds, and starts the cataloguer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)" --target disklore
exec build/default/disklore "$@"
