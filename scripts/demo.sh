#!/usr/bin/env bash
# Installs what is missing, builds, and starts the cataloguer on the shipped demo floppy
# images: drive A: is a queue of copies of them in a scratch working directory, so indexing,
# labelling and saving there leave the shipped files alone.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)" --target disklore

scratch=${DISKLORE_DEMO_DIR:-${TMPDIR:-/tmp}/disklore-demo}
mkdir -p "$scratch"
cp tests/fixtures/demo/disk*.img "$scratch/"
program=$(pwd)/build/default/disklore
cd "$scratch"
echo "Working in $scratch; drive A: holds disk1.img, disk2.img and disk3.img in turn."
DKLDRIVES="A=$scratch/disk*.img" exec "$program" "$@"
