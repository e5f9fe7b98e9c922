#!/usr/bin/env bash
# Our programs as users run them from a script, against their peers, on data made here, as one
# table: whole processes (disklore --index, --find, --export, dkmerge, dkcleave) timed in
# alternating runs (bench_compare), minimum and median of each, the ratio of the medians, the
# goal and the peak resident memory; a row marked "(helper)" times a benchmark program instead.
# Each walk is timed at three sizes, and how its cost per entry grows follows the table.
#   bench/run_all.sh [BUILD_DIR]
# Settings from the environment:
#   RUNS=n            runs per row (11)
#   LOAD=n            the table again with n busy loops running (none)
#   BASELINE=DIR      an older build: timed in the same alternation ("base med", "b.rat"), and
#                     each row's database and listing made with both builds and compared; any
#                     difference is a failure (exit status 1)
#   SIZES="a b c"     the entries of each walk (1000 4000 16000); the largest is also the
#                     catalogue the --find, --export and load rows read (at most 16383)
#   UTIL_FILES=n      files in each of the two databases dkmerge merges (500000)
#   EXTRAS=0          leaves out the measurements after the table (idle CPU, batch indexing of
#                     floppies, the helper's utilities table, the HTML catalogue in chromium)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build/default}")
runs=${RUNS:-11}
baseline=${BASELINE:-}
read -r -a sizes <<<"${SIZES:-1000 4000 16000}"
util_files=${UTIL_FILES:-500000}
extras=${EXTRAS:-1}
largest=${sizes[-1]}
for tool in mdir mtype unzip identify plocate updatedb.plocate mkfs.fat mcopy zip tar 7zz xorriso isoinfo; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done
[ "$largest" -le 16383 ] || { echo "SIZES: at most 16383 entries, the standard limits" >&2; exit 2; }
data=$(mktemp -d /tmp/disklore_bench_XXXXXX)
source "$here/make_tree.sh"
source "$here/table.sh"
table_start
export MTOOLS_SKIP_CHECK=1
differ() { echo "run_all.sh: $1: our output and the peer's differ" >&2; exit 1; }

# The data, made once for both passes.
# A configuration with the size limits of a full standard catalogue (16384 files, subdirectories
# and disks), so that no row stops at a limit the peer does not have.
"$build/large_limits_config" "$data/LARGE.CNF" >/dev/null
config=(--config "$data/LARGE.CNF")
mkdir "$data/out"
for n in "${sizes[@]}"; do
    # Host trees, half of the names long; and the same files in one folder.
    make_long_tree "$data/tree$n" "$n"
    make_long_tree "$data/folder$n" "$n" "$n"
    # FAT16 images of 32 MiB holding the same trees, long names as VFAT entries.
    mkfs.fat -F 16 -C "$data/fat$n.img" 32768 >/dev/null
    mcopy -s -i "$data/fat$n.img" "$data/tree$n"/* ::
    # Archives of n members: a stored ZIP of empty ones; a .tar.gz (read through) and a .7z
    # (read by its headers) of one-line ones, each archive alone in a folder to be indexed.
    mkdir -p "$data/members$n" "$data/zip$n" "$data/tgz$n" "$data/7z$n"
    (cd "$data/members$n" && seq -f 'F%05g.TXT' 1 "$n" | xargs touch && zip -q -0 "$data/zip$n/BIG.ZIP" . -r)
    (cd "$data/members$n" && seq -f 'F%05g.TXT' 1 "$n" | xargs -n 1000 sh -c 'for f; do echo "$f" > "$f"; done' _ &&
        tar -czf "$data/tgz$n/BIG.TGZ" . && 7zz a -bd -bso0 "$data/7z$n/BIG.7Z" .)
    rm -rf "$data/members$n"
    # CD images (Rock Ridge and Joliet) of the same host trees.
    xorriso -as mkisofs -quiet -R -J -o "$data/cd$n.iso" "$data/tree$n" 2>/dev/null
done
# A full floppy: 152 files of 9 000 bytes in 4 directories.
mkdir -p "$data/floppy"
for d in 1 2 3 4; do
    mkdir "$data/floppy/DIR$d"
    for f in $(seq 1 38); do head -c 9000 /dev/urandom >"$data/floppy/DIR$d/F$f.DAT"; done
done
mkfs.fat -C "$data/floppy.img" 1440 >/dev/null
mcopy -s -i "$data/floppy.img" "$data/floppy"/* ::
# 999 images, GIF, BMP, PCX, JPEG and TIFF in turn, each of them 64 x 48.
mkdir -p "$data/images"
for fmt in GIF BMP PCX JPG TIF; do /usr/bin/convert -size 64x48 plasma:fractal -seed 1 "$data/images/IMG.$fmt"; done
for ((i = 0; i < 999; ++i)); do
    ext=(GIF BMP PCX JPG TIF)
    cp "$data/images/IMG.${ext[i % 5]}" "$data/images/P$i.${ext[i % 5]}"
done
rm "$data/images"/IMG.*
# The catalogue of the largest host tree, its names as a text list and a plocate database.
tree="$data/tree$largest"
"$build/disklore" --index "$tree" --database "$data/TREE.DIR" "${config[@]}" >/dev/null
(cd "$tree" && find . -type f) >"$data/names.txt"
updatedb.plocate -U "$tree" -o "$data/tree.db" -l 0
# A catalogue of 4000 .DAT and 4000 .TXT files in 8 folders, and its full listing.
for ((d = 0; d < 8; ++d)); do
    mkdir -p "$data/shelf/D$d"
    (cd "$data/shelf/D$d" && seq -f 'F%05g.DAT' $((d * 500 + 1)) $((d * 500 + 500)) | xargs touch &&
        seq -f 'G%05g.TXT' $((d * 500 + 1)) $((d * 500 + 500)) | xargs touch)
done
"$build/disklore" --index "$data/shelf" --database "$data/DAT.DIR" "${config[@]}" >/dev/null
"$build/disklore" --find '*.*' --database "$data/DAT.DIR" "${config[@]}" >"$data/listing.txt"
# What each --find prints is what its peer prints (or counts).
cmp -s <("$build/disklore" --find '*.DAT' --database "$data/DAT.DIR" "${config[@]}") \
    <(grep '  DAT  ' "$data/listing.txt") || differ "--find *.DAT"
hits=$("$build/disklore" --find 'F0001?.TXT' --database "$data/TREE.DIR" "${config[@]}" | wc -l)
[ "$hits" = "$(grep -c '/F0001.\.TXT$' "$data/names.txt")" ] || differ "--find F0001?.TXT vs grep -c"
[ "$hits" = "$(plocate -c -d "$data/tree.db" '*/F0001?.TXT')" ] || differ "--find F0001?.TXT vs plocate -c"
"$build/disklore" --export --database "$data/TREE.DIR" "${config[@]}" >"$data/export.txt"
# Two extended databases for the utilities (a comment on every tenth file).
"$build/utilities_streaming" --write "$util_files" "$data/UA.DIR" "$data/UB.DIR"

# walk KIND N: what the walk row of KIND at N entries indexes (source), its peer, name and goal
# (the goals at the sizes they are set for).
walk() {
    local n=$2
    goal=-
    case $1 in
        tree)
            name="host tree $n vs find" source="$data/tree$n" goal=0.8
            peer=(find "$data/tree$n" -printf '%s %T@ %p\n') ;;
        folder)
            name="host folder of $n vs find" source="$data/folder$n" goal=0.8
            peer=(find "$data/folder$n" -printf '%s %T@ %p\n') ;;
        fat)
            name="FAT16 $n files vs mdir" source="$data/fat$n.img"
            [ "$n" -le 1000 ] && goal=0.8
            [ "$n" -ge 16000 ] && goal=0.5
            peer=(mdir -i "$data/fat$n.img" -/ -b ::) ;;
        zip)
            name="ZIP of $n vs unzip -Z1" source="$data/zip$n"
            [ "$n" -ge 16000 ] && goal=0.25
            peer=(unzip -Z1 "$data/zip$n/BIG.ZIP") ;;
        tgz)
            name="tar.gz of $n vs tar -tzf" source="$data/tgz$n" goal=1
            peer=(tar -tzf "$data/tgz$n/BIG.TGZ") ;;
        7z)
            name="7z of $n vs 7zz l" source="$data/7z$n" goal=1
            peer=(7zz l "$data/7z$n/BIG.7Z") ;;
        iso)
            name="ISO 9660 $n vs isoinfo" source="$data/cd$n.iso" goal=0.5
            peer=(isoinfo -R -l -i "$data/cd$n.iso") ;;
    esac
}
walks=(tree folder fat zip tgz 7z iso)

echo "data: host trees of 100 files to a folder (and one folder of them), half of the names long;"
echo "  FAT16 and ISO 9660 images of those trees; ZIP, tar.gz and 7z archives of as many members;"
echo "  catalogues of the largest tree and of 4000 .DAT and 4000 .TXT files; two extended"
echo "  databases of $util_files files for dkmerge and dkcleave. Limits: a full standard catalogue."
declare -A growth
pass() {
    local n w o="$data/out" ut=$((util_files * 2)) name source goal peer steps
    table_header
    for w in "${walks[@]}"; do
        for n in "${sizes[@]}"; do
            walk "$w" "$n"
            table_row "disklore --index $name" "$goal" -o "$o/W.DIR" -- \
                disklore --index "$source" --database "$o/W.DIR" "${config[@]}" -- "${peer[@]}"
            growth[$w$n]=$last_median
        done
    done
    table_row "disklore --index full 1.44 MB floppy vs mdir" 0.5 -o "$o/P.DIR" -- \
        disklore --index "$data/floppy.img" --database "$o/P.DIR" "${config[@]}" -- \
        mdir -i "$data/floppy.img" -/ -b ::
    table_row "disklore --index 999 images vs identify" 0.1 -o "$o/I.DIR" -- \
        disklore --index "$data/images" --database "$o/I.DIR" "${config[@]}" -- \
        identify -ping "$data/images"/*
    table_row "disklore --find *.DAT, 4000 lines vs grep" 1 -- \
        disklore --find '*.DAT' --database "$data/DAT.DIR" "${config[@]}" -- \
        grep '  DAT  ' "$data/listing.txt"
    table_row "disklore --find $hits hits of $largest vs grep -c" 1 -- \
        disklore --find 'F0001?.TXT' --database "$data/TREE.DIR" "${config[@]}" -- \
        grep -c '/F0001.\.TXT$' "$data/names.txt"
    table_row "disklore --find $hits hits of $largest vs plocate -c" 2 -- \
        disklore --find 'F0001?.TXT' --database "$data/TREE.DIR" "${config[@]}" -- \
        plocate -c -d "$data/tree.db" '*/F0001?.TXT'
    table_row "disklore --export $largest vs cat" - -- \
        disklore --export --database "$data/TREE.DIR" "${config[@]}" -- cat "$data/export.txt"
    table_row "load + save $largest vs cp (helper)" 3 -o "$o/COPY.DIR" -- \
        load_save "$data/TREE.DIR" "$o/COPY.DIR" -- cp "$data/TREE.DIR" "$o/CP.DIR"
    # Goal: half cat's throughput, so twice its time.
    table_row "dkmerge ${util_files}+$util_files vs cat a b > c" 2 -x -o "$o/UM.DIR" -- \
        dkmerge '*' "$data/UA.DIR" "$data/UB.DIR" "$o/UM.DIR" --yes -- \
        sh -c 'cat "$0" "$1" > "$2"' "$data/UA.DIR" "$data/UB.DIR" "$o/UC.DIR"
    table_row "dkcleave $ut vs cat a > b" 2 -x -o "$o/U1.DIR" -o "$o/U2.DIR" -- \
        dkcleave '*' "$o/UM.DIR" "$o/U1.DIR" "$o/U2.DIR" --second 'B*' --yes -- \
        sh -c 'cat "$0" > "$1"' "$o/UM.DIR" "$o/UC.DIR"

    echo
    echo "growth of each walk with its entries (our medians):"
    for w in "${walks[@]}"; do
        steps=()
        for n in "${sizes[@]}"; do steps+=("$n:${growth[$w$n]}"); done
        table_growth "$w" "${steps[@]}"
    done
}

table_passes pass

if [ "$extras" = 1 ]; then
    echo
    "$here/idle_cpu.sh" "$build/disklore" 5
    echo
    echo "batch indexing of a shelf of floppies:"
    "$here/batch_index.sh" "$build/disklore" 400 "$runs"
    echo
    echo "(helper) the database utilities against cat (two extended databases of 500 000 files"
    echo "each), then the merge with both on a FAT32 image against mtype:"
    "$build/utilities_streaming" 500000 "$runs"
    echo
    echo "the HTML catalogue in headless chromium:"
    "$here/html_catalogue.sh" "$build/disklore" 100000 "$runs"
fi
table_finish
