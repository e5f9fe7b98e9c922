#!/usr/bin/env bash
# The three database utilities run from a script (standard input not a terminal, every name
# on the command line) against the same runs made interactively on a real pseudo-terminal
# through tmux: the outputs must be byte for byte the same. Then the exit statuses of the
# scripted runs: success, a refused overwrite (and --yes), errors, and bad usage.
set -u
usage="usage: utilities_scripted.sh DISKLORE DKCLEAVE DKMERGE DKSTAMP"
disklore=$(realpath "${1:?$usage}")
dkcleave=$(realpath "${2:?$usage}")
dkmerge=$(realpath "${3:?$usage}")
dkstamp=$(realpath "${4:?$usage}")
source "$(dirname "$0")/harness.sh"
check() { if eval "$1"; then pass; else fail "$2"; fi; }
wait_for() {
    for _ in $(seq 50); do
        tm capture-pane -p -t e2e | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "$2: screen lacks '$1'"; tm capture-pane -p -t e2e
    return 1
}
keys() { tm send-keys -t e2e "$@"; sleep 0.15; }
# Each run gets a tmux server of its own.
interactive() {
    tm kill-server 2>/dev/null
    starts=$((starts + 1))
    sock="$work/tmux$starts.sock"
    tm new-session -d -s e2e -x 80 -y 25 \
        "cd '$work'; TERM=xterm-256color $*; echo \"EXIT=\$?\"; sleep 60"
    wait_for "DISKLORE.CNF not found." "$1: configuration message" && keys Space
}
# A scripted run: status, standard output and standard error.
scripted() {
    "$@" </dev/null >out.txt 2>err.txt
    rc=$?
}

"$disklore" --index "$fixtures"/demo/disk*.img --database SHELF.DIR >/dev/null
# A database without .ID entries, written from the file layout, for dkstamp to stamp.
python3 - <<'PY'
import struct
def line(b): return b + b"\n"
db = line(b"DISKLORE") + line(b"5.33") + struct.pack("<HHH", 1, 2, 3)
db += b"OLD DISK   " + struct.pack("<IIHHHc", 362496, 1000, 3, 1, 0, b"N")
db += struct.pack("<H", 0) + line(b"Root") + struct.pack("<H", 0) + line(b"\\DOCS")
for name, ext, parent in ((b"README", b"TXT", 0), (b"GUIDE", b"TXT", 1), (b"NOTES", b"TXT", 1)):
    db += name.ljust(9, b"\0") + ext.ljust(4, b"\0") + struct.pack("<HHIHH", 0, 0, 5, 0, parent)
    db += b"  "
open("NOID.DIR", "wb").write(db)
PY

# dkmerge: the shelf with itself, a common category for the first input only.
interactive "'$dkmerge' '*' SHELF.DIR SHELF.DIR I_MERGE.DIR SHELF -"
for _ in 1 2 3; do wait_for "duplicate volume name" "dkmerge" && keys Space; done
wait_for "EXIT=0" "dkmerge interactive"
scripted "$dkmerge" '*' SHELF.DIR SHELF.DIR S_MERGE.DIR SHELF -
check '[ $rc = 0 ] && cmp -s I_MERGE.DIR S_MERGE.DIR' "dkmerge scripted ($rc) gives the interactive output"
check '[ "$(grep -c "Error: duplicate volume name" err.txt)" = 3 ] && [ ! -s out.txt ]' \
    "dkmerge scripted: its messages on standard error"

# dkcleave: PICTURES to the second output (the list in name order: DISK3, PICTURES, UTILITIES).
interactive "'$dkcleave' '*' SHELF.DIR I_ONE.DIR I_TWO.DIR"
wait_for "Enter/edit input database file name" "dkcleave input" && keys Enter
wait_for "$work/I_ONE.DIR" "dkcleave first output" && keys Enter
wait_for "$work/I_TWO.DIR" "dkcleave second output" && keys Enter
wait_for "W - write" "dkcleave marking screen" && keys Down && keys Space && keys w
wait_for "EXIT=0" "dkcleave interactive"
scripted "$dkcleave" '*' SHELF.DIR S_ONE.DIR S_TWO.DIR --second picture?
check '[ $rc = 0 ] && cmp -s I_ONE.DIR S_ONE.DIR && cmp -s I_TWO.DIR S_TWO.DIR' \
    "dkcleave scripted ($rc) gives the interactive outputs"
check '"$disklore" --volumes --database S_TWO.DIR | grep -q "^PICTURES "' "dkcleave: PICTURES split off"

# dkstamp: the output is the name offered, ID-ADDED beside the input.
interactive "'$dkstamp' '*' NOID.DIR"
wait_for "$work/ID-ADDED.DIR" "dkstamp output" && keys Home C-End && keys I_STAMP.DIR Enter
wait_for "EXIT=0" "dkstamp interactive"
scripted "$dkstamp" '*' NOID.DIR
check '[ $rc = 0 ] && cmp -s I_STAMP.DIR ID-ADDED.DIR' "dkstamp scripted ($rc) gives the interactive output"
check '[ "$(wc -c < ID-ADDED.DIR)" -gt "$(wc -c < NOID.DIR)" ]' "dkstamp added entries"

# Exit statuses of scripted runs.
cp S_MERGE.DIR KEPT.DIR
scripted "$dkmerge" '*' SHELF.DIR NOID.DIR S_MERGE.DIR
check '[ $rc = 1 ] && cmp -s S_MERGE.DIR KEPT.DIR && grep -q "already exists, OK to overwrite it (Y/N)? N (--yes answers Y)" err.txt' \
    "refused overwrite: status 1 ($rc), output kept"
scripted "$dkmerge" '*' SHELF.DIR NOID.DIR S_MERGE.DIR --yes
check '[ $rc = 0 ] && ! cmp -s S_MERGE.DIR KEPT.DIR' "--yes overwrites: status 0 ($rc)"
scripted "$dkstamp" '*' NOID.DIR --yes
check '[ $rc = 0 ] && cmp -s I_STAMP.DIR ID-ADDED.DIR' "dkstamp --yes over its old output ($rc)"
cases=(
    "1|$dkmerge|'*' NONE.DIR SHELF.DIR X.DIR|Can't open file"
    "1|$dkcleave|'*' SHELF.DIR SHELF.DIR X.DIR|is the input database"
    "1|$dkcleave|'*' SHELF.DIR X1.DIR X2.DIR --second NOPE|No disk named NOPE"
    "1|$dkstamp|'*' out.txt|Not a DISKLORE database"
    "2|$dkcleave|'*' SHELF.DIR X1.DIR|every name must be on the command line"
    "2|$dkmerge|'*' SHELF.DIR SHELF.DIR X.DIR --frobnicate|unknown option --frobnicate"
    "2|$dkstamp|--second X '*' NOID.DIR|unknown option --second"
)
for c in "${cases[@]}"; do
    IFS='|' read -r want program args message <<<"$c"
    eval "scripted '$program' $args"
    check '[ $rc = $want ] && grep -qF -- "$message" err.txt' "$(basename "$program") $args: status $rc, $(cat err.txt)"
done
check '[ ! -e X.DIR ] && [ ! -e X1.DIR ] && [ ! -e X2.DIR ]' "failed runs leave no output"

echo "utilities from scripts: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
