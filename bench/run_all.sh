#!/usr/bin/env bash
# Every benchmark against its peer, on data made here, as one table: whole processes timed in
# alternating runs (bench_compare), minimum and median of each, the ratio of the medians and
# the goal. Then how each cost grows with 1k, 4k and 16k entries, the peak memory of a full
# catalog while indexing, and the CPU used idle at a prompt.
#   bench/run_all.sh [BUILD_DIR]        (RUNS=n sets the runs per row, 11 by default)
set -euo pipefail
build=$(realpath "${1:-build/default}")
runs=${RUNS:-11}
compare="$build/bench_compare"
for tool in mdir mtype unzip identify plocate updatedb.plocate mkfs.fat mcopy zip tar 7zz xorriso isoinfo; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done
data=$(mktemp -d /tmp/disklore_bench_XXXXXX)
trap 'rm -rf "$data"' EXIT
export MTOOLS_SKIP_CHECK=1

# make_tree DIR N: a host tree of N empty files, 100 to a directory, named as DOS names.
source "$(dirname "$0")/make_tree.sh"
# A FAT16 image of 32 MiB holding the tree of N files.
make_fat16() {
    make_tree "$data/fat$2" "$2"
    mkfs.fat -F 16 -C "$1" 32768 >/dev/null
    mcopy -s -i "$1" "$data/fat$2"/* ::
}
# A ZIP of N empty members, stored.
make_zip() {
    mkdir -p "$data/zip$2/m"
    (cd "$data/zip$2/m" && seq -f 'F%05g.TXT' 1 "$2" | xargs touch && zip -q -0 ../"$1" . -r)
    rm -rf "$data/zip$2/m"
}

printf '%-34s %9s %9s %9s %9s %7s  %s\n' workload "our min" "our med" "peer min" "peer med" ratio goal
row() {  # name goal-ratio our-command... -- peer-command...
    local name=$1 goal=$2
    shift 2
    # Standard input is no terminal, as in a script: the utilities run without their screens.
    read -r omin omed pmin pmed ratio orss prss < <("$compare" "$runs" "$@" </dev/null)
    local verdict=missed
    awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r <= g) }' && verdict=met
    [ "$goal" = - ] && verdict="no goal set"
    printf '%-34s %9.4f %9.4f %9.4f %9.4f %7.2f  <= %s (%s)\n' "$name" "$omin" "$omed" "$pmin" "$pmed" "$ratio" "$goal" "$verdict"
    last_rss=$orss
    last_median=$omed
}

declare -A growth
for n in 1000 4000 16000; do
    make_tree "$data/tree$n" "$n"
    row "host tree $n vs find" 1 "$build/walk_drive" "$data/tree$n" -- find "$data/tree$n" -printf '%s %T@ %p\n'
    growth[tree$n]=$last_median
    [ $n = 16000 ] && tree_rss=$last_rss
done
make_fat16 "$data/fat16.img" 2000
row "FAT16 32 MiB, 2000 entries vs mdir" 0.5 "$build/walk_drive" "$data/fat16.img" -- mdir -i "$data/fat16.img" -/ -b ::
for n in 1000 4000 16000; do
    make_fat16 "$data/fat16_$n.img" "$n"
    row "FAT16 $n entries vs mdir" 0.5 "$build/walk_drive" "$data/fat16_$n.img" -- mdir -i "$data/fat16_$n.img" -/ -b ::
    growth[fat$n]=$last_median
done
# A full floppy: 152 files of 9 000 bytes in 4 directories.
mkdir -p "$data/floppy"
for d in 1 2 3 4; do
    mkdir "$data/floppy/DIR$d"
    for f in $(seq 1 38); do head -c 9000 /dev/urandom > "$data/floppy/DIR$d/F$f.DAT"; done
done
mkfs.fat -C "$data/floppy.img" 1440 >/dev/null
mcopy -s -i "$data/floppy.img" "$data/floppy"/* ::
row "full 1.44 MB floppy vs mdir" 0.5 "$build/walk_drive" "$data/floppy.img" -- mdir -i "$data/floppy.img" -/ -b ::

# The cataloguer keeps at most 16384 files, so the 20000-member ZIP is listed up to there.
for n in 1000 4000 20000; do
    make_zip "BIG.ZIP" "$n"
    row "ZIP of $n members vs unzip -Z1" 0.5 "$build/walk_drive" "$data/zip$n" -- unzip -Z1 "$data/zip$n/BIG.ZIP"
    growth[zip$n]=$last_median
    [ $n = 20000 ] && zip_rss=$last_rss
done

# Through libarchive: a .tar.gz of 20000 small members, read through, against tar -tzf; a .7z
# of as many, read by its headers, against 7zz l. Listed up to the catalogue's 16384 files.
mkdir -p "$data/libarchive/m" "$data/tgz" "$data/7z"
(cd "$data/libarchive/m" && seq -f 'F%05g.TXT' 1 20000 | xargs -n 1000 sh -c 'for f; do echo "$f" > "$f"; done' _ &&
    tar -czf "$data/tgz/BIG.TGZ" . && 7zz a -bd -bso0 "$data/7z/BIG.7Z" .)
rm -rf "$data/libarchive"
row "tar.gz of 20000 members vs tar -tzf" 1 "$build/walk_drive" "$data/tgz" -- tar -tzf "$data/tgz/BIG.TGZ"
row "7z of 20000 members vs 7zz l" 1 "$build/walk_drive" "$data/7z" -- 7zz l "$data/7z/BIG.7Z"

# A CD image (Rock Ridge and Joliet) of 20000 empty files with long names, 100 to a folder; the
# cataloguer keeps at most 16384 files, so the walk records up to there.
mkdir -p "$data/cd"
for ((i = 0; i < 20000; i += 100)); do
    mkdir "$data/cd/Folder $((i / 100))"
    (cd "$data/cd/Folder $((i / 100))" && seq -f 'file number %05g.text' "$((i + 1))" "$((i + 100))" | tr '\n' '\0' | xargs -0 touch)
done
xorriso -as mkisofs -quiet -R -J -o "$data/cd.iso" "$data/cd" 2>/dev/null
row "ISO 9660 of 20000 files vs isoinfo" 0.5 "$build/walk_drive" "$data/cd.iso" -- isoinfo -R -l -i "$data/cd.iso"

# 999 images, GIF, BMP, PCX, JPEG and TIFF in turn, each of them 64 x 48.
mkdir -p "$data/images"
for fmt in GIF BMP PCX JPG TIF; do /usr/bin/convert -size 64x48 plasma:fractal -seed 1 "$data/images/IMG.$fmt"; done
for ((i = 0; i < 999; ++i)); do
    ext=(GIF BMP PCX JPG TIF); e=${ext[i % 5]}
    cp "$data/images/IMG.$e" "$data/images/P$i.$e"
done
rm "$data/images"/IMG.*
row "999 images vs identify -ping" 0.1 "$build/walk_drive" "$data/images" -- identify -ping "$data/images"/*

# Quick find and load + save over the database of the 16000-file tree (16100 records).
"$build/walk_drive" "$data/tree16000" "$data/TREE.DIR" >/dev/null
(cd "$data/tree16000" && find . -type f) > "$data/names.txt"
updatedb.plocate -U "$data/tree16000" -o "$data/tree.db" -l 0
row "quick find *1.TXT vs grep -c" 0.1 "$build/quick_find" "$data/TREE.DIR" '*1' TXT -- grep -c '1\.TXT$' "$data/names.txt"
row "quick find *1.TXT vs plocate -c" 0.1 "$build/quick_find" "$data/TREE.DIR" '*1' TXT -- plocate -c -d "$data/tree.db" '*1.TXT'
# The query alone, timed inside our process after the load, against each peer's whole run.
peers=$("$compare" "$runs" grep -c '1\.TXT$' "$data/names.txt" -- plocate -c -d "$data/tree.db" '*1.TXT')
query=$("$build/quick_find" "$data/TREE.DIR" '*1' TXT 200 | sed 's/.*; \([0-9.]*\) us.*/\1/')
awk -v q="$query" -v peers="$peers" 'BEGIN {
    split(peers, p, " ")
    printf "%-34s %9s %9.6f %9s %9.4f %7.3f  <= 0.1 (%s)\n", "one query in process vs grep -c", "", q / 1e6, "", p[2], q / 1e6 / p[2], q / 1e6 / p[2] <= 0.1 ? "met" : "missed"
    printf "%-34s %9s %9.6f %9s %9.4f %7.3f  <= 0.1 (%s)\n", "one query in process vs plocate -c", "", q / 1e6, "", p[4], q / 1e6 / p[4], q / 1e6 / p[4] <= 0.1 ? "met" : "missed"
}'
row "load + save vs cp" 3 "$build/load_save" "$data/TREE.DIR" "$data/COPY.DIR" -- cp "$data/TREE.DIR" "$data/CP.DIR"

# The shipped programs as users run them from a script, whole processes, each against a peer
# doing the same output work (what both print is compared first). The rows above that time
# walk_drive, quick_find and load_save time helper programs.
"$build/large_limits_config" "$data/LARGE.CNF"
shipped=(--config "$data/LARGE.CNF")
differ() { echo "run_all.sh: $1: our output and the peer's differ" >&2; exit 1; }
# --find printing 4000 lines: a catalogue of 4000 .DAT and 4000 .TXT files in 8 folders; grep
# prints the same lines from the catalogue's full listing.
for ((d = 0; d < 8; ++d)); do
    mkdir -p "$data/shelf/D$d"
    (cd "$data/shelf/D$d" && seq -f 'F%05g.DAT' $((d * 500 + 1)) $((d * 500 + 500)) | xargs touch &&
        seq -f 'G%05g.TXT' $((d * 500 + 1)) $((d * 500 + 500)) | xargs touch)
done
"$build/disklore" --index "$data/shelf" --database "$data/DAT.DIR" "${shipped[@]}" >/dev/null
"$build/disklore" --find '*.*' --database "$data/DAT.DIR" "${shipped[@]}" >"$data/listing.txt"
cmp -s <("$build/disklore" --find '*.DAT' --database "$data/DAT.DIR" "${shipped[@]}") \
    <(grep '  DAT  ' "$data/listing.txt") || differ "--find *.DAT"
row "--find *.DAT, 4000 lines vs grep" 1 "$build/disklore" --find '*.DAT' --database "$data/DAT.DIR" "${shipped[@]}" -- grep '  DAT  ' "$data/listing.txt"
# --find with 10 hits in the database of the 16000-file tree, against grep -c on its names.
hits=$("$build/disklore" --find 'F0001?.TXT' --database "$data/TREE.DIR" "${shipped[@]}" | wc -l)
[ "$hits" = "$(grep -c 'F0001.\.TXT$' "$data/names.txt")" ] || differ "--find F0001?.TXT"
row "--find 10 hits of 16k vs grep -c" 1 "$build/disklore" --find 'F0001?.TXT' --database "$data/TREE.DIR" "${shipped[@]}" -- grep -c 'F0001.\.TXT$' "$data/names.txt"
# --export of the 16k database, against cat printing the same records from a file.
"$build/disklore" --export --database "$data/TREE.DIR" "${shipped[@]}" >"$data/export.txt"
row "--export 16k vs cat" - "$build/disklore" --export --database "$data/TREE.DIR" "${shipped[@]}" -- cat "$data/export.txt"
# The utilities in their scripting mode on two extended databases of 500 000 files each,
# against cat copying the same input bytes (goal: half cat's throughput, so twice its time).
"$build/utilities_streaming" --write 500000 "$data/UA.DIR" "$data/UB.DIR"
row "dkmerge 500k+500k vs cat a b > c" 2 "$build/dkmerge" '*' "$data/UA.DIR" "$data/UB.DIR" "$data/UM.DIR" --yes -- sh -c 'cat "$0" "$1" > "$2"' "$data/UA.DIR" "$data/UB.DIR" "$data/UC.DIR"
row "dkcleave 1M vs cat a > b" 2 "$build/dkcleave" '*' "$data/UM.DIR" "$data/U1.DIR" "$data/U2.DIR" --second 'B*' --yes -- sh -c 'cat "$0" > "$1"' "$data/UM.DIR" "$data/UC.DIR"
rm -f "$data"/U?.DIR

echo
echo "growth (our median seconds at 1k / 4k / 16k entries; per-entry cost 16k vs 1k):"
for w in tree fat zip; do
    last=16000; [ $w = zip ] && last=20000
    awk -v a="${growth[${w}1000]}" -v b="${growth[${w}4000]}" -v c="${growth[${w}$last]}" -v w="$w" -v l="$last" \
        'BEGIN { printf "  %-5s %.4f / %.4f / %.4f   per entry x%.2f\n", w, a, b, c, (c / l) / (a / 1000) }'
done
echo
echo "peak resident memory, full catalog: indexing 16000 files $((tree_rss / 1024)).$(((tree_rss % 1024) * 10 / 1024)) MB," \
     "a 20000-member ZIP $((zip_rss / 1024)).$(((zip_rss % 1024) * 10 / 1024)) MB (goal under 8 MB)"
"$(dirname "$0")/idle_cpu.sh" "$build/disklore" 5

echo
echo "indexing host folders against find:"
"$build/host_walk" "$runs"
echo
echo "batch indexing of a shelf of floppies:"
"$(dirname "$0")/batch_index.sh" "$build/disklore" 400 "$runs"
echo
echo "the database utilities against cat (two extended databases of 500 000 files each), then"
echo "the merge with both on a FAT32 image against mtype:"
"$build/utilities_streaming" 500000 "$runs"
echo
echo "the HTML catalogue in headless chromium:"
"$(dirname "$0")/html_catalogue.sh" "$build/disklore" 100000 "$runs"
