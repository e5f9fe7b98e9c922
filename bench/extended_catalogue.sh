#!/usr/bin/env bash
# The extended catalogue at 250 000 and 1 000 000 files, as one table: whole processes timed in
# alternating runs (bench_compare), minimum and median of each, the ratio of the medians, the
# goal and the peak resident memory; then the peak memory per file record, and how the cost
# per entry of each row grows from the first size to the second.
#   bench/extended_catalogue.sh [BUILD_DIR]
# Settings from the environment:
#   RUNS=n            runs per row (5)
#   SIZES="a b"       the files of each catalogue (250000 1000000)
#   LOAD=n            the table again with n busy loops running (none)
#   BASELINE=DIR      an older build, timed alongside and compared byte for byte, as in
#                     bench/run_all.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build/default}")
runs=${RUNS:-5}
baseline=${BASELINE:-}
read -r -a sizes <<<"${SIZES:-250000 1000000}"
for tool in plocate updatedb.plocate find grep sort cp; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done
data=$(mktemp -d /tmp/disklore_extended_XXXXXX)
source "$here/make_tree.sh"
source "$here/table.sh"
table_start

# The data of each size, made once for both passes: a host tree of n empty files, 1000 to a
# directory, its names as a text list and a plocate database, its catalogue and that
# catalogue with a comment on every file ("Notes on NAME.EXT") and that catalogue's export.
for n in "${sizes[@]}"; do
    make_tree "$data/t$n" "$n" 1000 7
    (cd "$data/t$n" && find . -type f -printf '%f\n') >"$data/names$n.txt"
    updatedb.plocate -U "$data/t$n" -o "$data/t$n.db" -l 0
    "$build/disklore" --index --no-limits "$data/t$n" --database "$data/T$n.DIR" >/dev/null 2>&1
    "$build/with_comments" "$data/T$n.DIR" "$data/K$n.DIR"
    "$build/disklore" --export --no-limits --database "$data/K$n.DIR" >"$data/export$n.txt"
done

declare -A medians
pass() {
    local n pattern o="$data/out" rss
    mkdir -p "$o"
    table_header
    for n in "${sizes[@]}"; do
        pattern=$(printf 'F%07d.TXT' $((n / 2)))  # one hit
        echo "-- $n files"
        table_row "disklore --index --no-limits vs find" 1.0 -x -o "$o/I.DIR" -- \
            disklore --index --no-limits "$data/t$n" --database "$o/I.DIR" -- \
            find "$data/t$n" -printf '%s %T@ %p\n'
        medians[index$n]=$last_median
        table_row "disklore --find (one hit) vs grep -c" 1.0 -x -- \
            disklore --find --no-limits "$pattern" --database "$data/T$n.DIR" -- \
            grep -c "$pattern" "$data/names$n.txt"
        medians[find$n]=$last_median
        table_row "disklore --find (one hit) vs plocate -c" 2.0 -x -- \
            disklore --find --no-limits "$pattern" --database "$data/T$n.DIR" -- \
            plocate -c -d "$data/t$n.db" "$pattern"
        # What any load costs at least: the file's records read and walked, nothing stored
        # (a helper, timed with this build alone).
        baseline='' table_row "load floor: records walked (helper) vs grep -c" - -x -- \
            walk_database "$data/T$n.DIR" -- grep -c "$pattern" "$data/names$n.txt"
        table_row "load + save vs cp (helper)" 3 -x -o "$o/COPY.DIR" -- \
            load_save "$data/T$n.DIR" "$o/COPY.DIR" --no-limits -- cp "$data/T$n.DIR" "$o/CP.DIR"
        medians[load$n]=$last_median
        # The batch listing keeps the indexing order (there is no sort key in batch mode),
        # which for this tree is name order: sort puts the same names in order.
        table_row "every file listed (--find *.*) vs sort" 1.0 -x -- \
            disklore --find --no-limits '*.*' --database "$data/T$n.DIR" -- sort "$data/names$n.txt"
        medians[list$n]=$last_median
        table_row "disklore --export, comments vs cat" - -x -- \
            disklore --export --no-limits --database "$data/K$n.DIR" -- cat "$data/export$n.txt"
        medians[export$n]=$last_median
        rss=$last_rss
        awk -v kb="$rss" -v n="$n" 'BEGIN {
            per = (kb - 8192) * 1024 / n
            text = (per > 0) ? sprintf("%.1f bytes per file record", per) : "under the 8 MB"
            printf "%-46s %s (%d kB peak; goal <= 80 bytes a record + 8 MB: %s)\n",
                "  --export peak RSS, comments", text, kb, (per <= 80) ? "met" : "missed" }'
    done
    if [ ${#sizes[@]} -ge 2 ]; then
        echo "-- cost per entry from ${sizes[0]} to ${sizes[-1]} files (our medians)"
        local w
        for w in index find load list export; do
            table_growth "$w" "${sizes[0]}:${medians[$w${sizes[0]}]}" "${sizes[-1]}:${medians[$w${sizes[-1]}]}"
        done
    fi
}

table_passes pass
table_finish
