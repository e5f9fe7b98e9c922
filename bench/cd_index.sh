#!/usr/bin/env bash
# Indexing a CD image as a user does it, `disklore --index` saving (and syncing) the database at
# the end, against listing the image with `isoinfo -R -l`, whole processes in alternating runs.
# The image is the one of bench/run_all.sh: 20000 empty files with long names, 100 to a folder,
# Rock Ridge and Joliet; --no-limits records all of them. The second row is the floor under the
# first: the same command on an image of one file (start-up, configuration, mount, a database
# saved and synced). Every run starts with no database, and both sides run through sh -c, so
# both carry the same shell. Prints minimum and median seconds, the ratio of the medians and
# the peak resident memory of each (bench_compare).
#   bench/cd_index.sh [BUILD_DIR] [RUNS] [DATABASE_DIR]   (DATABASE_DIR: where the database is
#                                                          written, the scratch directory else)
set -euo pipefail
build=$(realpath "${1:-build/default}")
runs=${2:-21}
for tool in xorriso isoinfo; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done
data=$(mktemp -d /tmp/disklore_cd_XXXXXX)
trap 'rm -rf "$data"' EXIT
database=$(realpath "${3:-$data}")/CD_INDEX.DIR

mkdir -p "$data/cd" "$data/one"
for ((i = 0; i < 20000; i += 100)); do
    mkdir "$data/cd/Folder $((i / 100))"
    (cd "$data/cd/Folder $((i / 100))" && seq -f 'file number %05g.text' "$((i + 1))" "$((i + 100))" | tr '\n' '\0' | xargs -0 touch)
done
touch "$data/one/only file.text"
xorriso -as mkisofs -quiet -R -J -o "$data/cd.iso" "$data/cd" 2>/dev/null
xorriso -as mkisofs -quiet -R -J -o "$data/one.iso" "$data/one" 2>/dev/null

index() {  # the shell command that indexes IMAGE into a fresh database
    echo "rm -f '$database'; exec '$build/disklore' --index '$1' --no-limits --database '$database' 2>/dev/null"
}
peer="exec isoinfo -R -l -i '$data/cd.iso'"
printf '%-30s %9s %9s %9s %9s %7s %7s %7s\n' "" "our min" "our med" "peer min" "peer med" ratio "our kB" "peer kB"
for row in "20000 files:$data/cd.iso" "floor, one file:$data/one.iso"; do
    read -r omin omed pmin pmed ratio orss prss < <("$build/bench_compare" "$runs" \
        sh -c "$(index "${row#*:}")" -- sh -c "$peer" </dev/null)
    printf '%-30s %9.4f %9.4f %9.4f %9.4f %7.2f %7s %7s\n' "${row%%:*}" "$omin" "$omed" "$pmin" "$pmed" "$ratio" "$orss" "$prss"
done
