#!/usr/bin/env bash
# Batch indexing of a shelf of floppy images against listing the same images with mtools:
# `disklore --index DIR/*.img` (one process for the whole shelf, database saved at the end)
# against `mdir -/ -b` run on every image, as a script would. Both are whole processes over
# the same images; runs alternate; prints minimum and median of each, the ratio of the
# medians (goal: at most 0.5), and disklore's peak resident memory.
# The configuration raises the size limits to the largest (400 disks pass the defaults).
#   bench/batch_index.sh [PROGRAM] [IMAGES] [RUNS]
set -eu
program=$(realpath "${1:-build/default/disklore}")
make_config=$(dirname "$program")/large_limits_config
images=${2:-400}
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each image: a 1.44 MB FAT12 floppy with a label, a subdirectory and a dozen small files.
"$make_config" "$work/CAT.CNF" >/dev/null
mkdir "$work/shelf" "$work/src"
for f in $(seq 1 12); do head -c $((f * 700)) /dev/urandom > "$work/src/FILE$f.DAT"; done
for i in $(seq -w 1 "$images"); do
    img="$work/shelf/disk$i.img"
    mkfs.fat -C -n "DISK$i" "$img" 1440 >/dev/null
    mmd -i "$img" ::DOCS
    mcopy -i "$img" "$work/src"/FILE{1,2,3,4,5,6}.DAT ::
    mcopy -i "$img" "$work/src"/FILE{7,8,9,10,11,12}.DAT ::DOCS
done

now() { date +%s.%N; }
ours() {
    rm -f "$work/CAT.DIR" "$work/CAT.BAK"
    (cd "$work" && "$program" --index shelf/*.img --config CAT.CNF --database CAT.DIR >/dev/null)
}
peer() {
    for img in "$work"/shelf/*.img; do mdir -/ -b -i "$img" :: >/dev/null; done
}
stats() {  # min median of the numbers on standard input
    sort -g | awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f\n", v[1], m}'
}
: > "$work/ours.t"; : > "$work/peer.t"
for _ in $(seq 1 "$runs"); do
    t0=$(now); ours; t1=$(now); peer; t2=$(now)
    echo "$t1 - $t0" | bc >> "$work/ours.t"
    echo "$t2 - $t1" | bc >> "$work/peer.t"
done
read -r ours_min ours_med < <(stats < "$work/ours.t")
read -r peer_min peer_med < <(stats < "$work/peer.t")
rss=$(cd "$work" && rm -f CAT.DIR CAT.BAK &&
      /usr/bin/time -f %M "$program" --index shelf/*.img --config CAT.CNF --database CAT.DIR 2>&1 >/dev/null | tail -1)
printf '%-28s %9s %9s\n' "$images floppy images" "min s" "median s"
printf '%-28s %9s %9s\n' "disklore --index" "$ours_min" "$ours_med"
printf '%-28s %9s %9s\n' "mdir -/ -b (each image)" "$peer_min" "$peer_med"
printf 'ratio of medians %.2f (goal at most 0.5), disklore peak RSS %s kB\n' \
    "$(echo "$ours_med / $peer_med" | bc -l)" "$rss"
