#!/usr/bin/env bash
# The extended catalogue at 250 000 and 1 000 000 files, as one table: whole processes timed in
# alternating runs (bench_compare), minimum and median of each, the ratio of the medians and
# the goal, then the peak resident memory per file record of a load and save. Growth from the
# first size to the second is the ratio of the medians across sizes (4x the files).
#   bench/extended_catalogue.sh [BUILD_DIR]      (RUNS=n runs per row, 5 by default;
#                                                 SIZES="250000 1000000" by default)
set -euo pipefail
build=$(realpath "${1:-build/default}")
runs=${RUNS:-5}
sizes=${SIZES:-250000 1000000}
compare="$build/bench_compare"
for tool in plocate updatedb.plocate find grep sort cp; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done
data=$(mktemp -d /tmp/disklore_extended_XXXXXX)
trap 'rm -rf "$data"' EXIT

source "$(dirname "$0")/make_tree.sh"

row() {  # name goal-ratio our-command... -- peer-command...
    local name=$1 goal=$2
    shift 2
    read -r omin omed pmin pmed ratio orss prss < <("$compare" "$runs" "$@")
    printf '%-44s %8s %8s %8s %8s %6s  <= %s (%s)\n' "$name" "$omin" "$omed" "$pmin" "$pmed" "$ratio" \
        "$goal" "$(awk -v r="$ratio" -v g="$goal" 'BEGIN { print (r <= g) ? "met" : "missed" }')"
    last_median=$omed last_rss=$orss
}

printf '%-44s %8s %8s %8s %8s %6s  %s\n' workload "our min" "our med" "peer min" "peer med" ratio goal
declare -A medians
for n in $sizes; do
    tree="$data/t$n"
    make_tree "$tree" "$n" 1000 7
    (cd "$tree" && find . -type f -printf '%f\n') > "$data/names$n.txt"
    updatedb.plocate -U "$tree" -o "$data/t$n.db" -l 0
    (cd "$data" && "$build/disklore" --index --no-limits "t$n" --database "T$n.DIR" >/dev/null 2>&1)
    pattern=$(printf 'F%07d.TXT' $((n / 2)))  # one hit
    echo "-- $n files"

    row "disklore --index --no-limits vs find" 1.0 \
        "$build/disklore" --index --no-limits "$tree" --database "$data/I$n.DIR" -- \
        find "$tree" -printf '%s %T@ %p\n'
    medians[index$n]=$last_median
    row "disklore --find (one hit) vs grep -c" 1.0 \
        "$build/disklore" --find --no-limits "$pattern" --database "$data/T$n.DIR" -- \
        grep -c "$pattern" "$data/names$n.txt"
    medians[find$n]=$last_median
    row "disklore --find (one hit) vs plocate -c" 2.0 \
        "$build/disklore" --find --no-limits "$pattern" --database "$data/T$n.DIR" -- \
        plocate -c -d "$data/t$n.db" "$pattern"
    row "load + save vs cp" 3 \
        "$build/load_save" "$data/T$n.DIR" "$data/COPY$n.DIR" --no-limits -- \
        cp "$data/T$n.DIR" "$data/CP$n.DIR"
    medians[load$n]=$last_median
    rss=$last_rss
    # A listing of every file to a disk file, in the configured order (none here: indexing
    # order, which for this tree is name order), against sort of the same names.
    row "listing of every file (--find *.*) vs sort" 1.0 \
        "$build/disklore" --find --no-limits '*.*' --database "$data/T$n.DIR" -- \
        sort "$data/names$n.txt"
    medians[list$n]=$last_median
    awk -v kb="$rss" -v n="$n" 'BEGIN {
        printf "%-44s %.1f bytes per file record (%d kB peak; goal <= 80 bytes + 8 MB)\n",
            "load + save peak RSS", (kb - 8192) * 1024 / n, kb }'
    rm -rf "$tree"
done

set -- $sizes
if [ $# -ge 2 ]; then
    echo "-- growth from $1 to $2 files ($(($2 / $1))x the files; linear is $(($2 / $1)).0)"
    for w in index find load list; do
        awk -v a="${medians[$w$1]}" -v b="${medians[$w$2]}" -v w="$w" \
            'BEGIN { printf "%-44s %.2fx\n", w, (a > 0) ? b / a : 0 }'
    done
fi
