#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs one of them:
#   scripts/fuzz.sh TARGET [SECONDS]     e.g. scripts/fuzz.sh database_loader 300
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}
seconds=${2:-60}

EXTRA_PACKAGES="clang libclang-rt-14-dev" scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "$target"
corpus="build/fuzz/corpus/$target"
mkdir -p "$corpus"
seeds=()
[ -d "fuzz/seeds/$target" ] && seeds=("fuzz/seeds/$target")
exec "build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}"
