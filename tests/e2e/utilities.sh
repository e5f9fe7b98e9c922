#!/usr/bin/env bash
# Drives the three database utilities on a real pseudo-terminal through tmux, on a catalogue
# the cataloguer makes from the demo floppies: each with and without command-line arguments,
# the marking screen paged over a catalogue grown by merging, and the cataloguer loading what
# each utility wrote. --help and --version are checked without a terminal. Runs in an empty
# directory of its own.
set -u
usage="usage: utilities.sh DISKLORE DKCLEAVE DKMERGE DKSTAMP"
disklore=$(realpath "${1:?$usage}")
dkcleave=$(realpath "${2:?$usage}")
dkmerge=$(realpath "${3:?$usage}")
dkstamp=$(realpath "${4:?$usage}")
source "$(dirname "$0")/harness.sh"
check() { if eval "$1"; then pass; else fail "$2"; fi; }

# Waits until the pane shows the text (up to 5 seconds).
wait_for() {
    for _ in $(seq 50); do
        tm capture-pane -p -t e2e | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}
expect_screen() {
    if wait_for "$1"; then pass; else fail "$2: screen lacks '$1'"; tm capture-pane -p -t e2e; fi
}
lacks_screen() {
    if tm capture-pane -p -t e2e | grep -qF -- "$1"; then fail "$2: screen shows '$1'"; else pass; fi
}
keys() { tm send-keys -t e2e "$@"; sleep 0.15; }

# Each start gets a server of its own. The command runs in the work directory; its exit status
# is shown after it.
start() {
    tm kill-server 2>/dev/null
    starts=$((starts + 1))
    sock="$work/tmux$starts.sock"
    tm new-session -d -s e2e -x 80 -y 25 \
        "cd '$work'; DKLDRIVES='A=$work/disk*.img' TERM=xterm-256color $*; echo \"EXIT=\$?\"; sleep 60"
    tm set-option -t e2e remain-on-exit on >/dev/null
}
# Every start begins without a configuration file: its message takes a key.
past_configuration() {
    expect_screen "DISKLORE.CNF not found." "$1: configuration message"
    keys Space
}
# The cataloguer loads a database given on its command line without a consistency message.
loads_cleanly() {
    start "'$disklore' '*' '$1'"
    past_configuration "load $1"
    # Without a configuration file the database name is asked after all.
    expect_screen "$work/$1" "load $1: name offered"
    keys Enter
    expect_screen "Disklore Main Menu" "load $1"
    lacks_screen "Inconsistent subdirectory info" "load $1"
    lacks_screen "Error reading database" "load $1"
    lacks_screen "Please reindex" "load $1"
    keys d; expect_screen "$2  disks " "load $1: disk count"
    keys C-q
    expect_screen "EXIT=0" "load $1: quit"
}

# 1. --help and --version answer on standard output, without a terminal.
for p in "$disklore" "$dkcleave" "$dkmerge" "$dkstamp"; do
    name=$(basename "$p")
    out=$("$p" --help </dev/null 2>&1); rc=$?
    check '[ $rc = 0 ] && grep -qi "^usage: $name" <<<"$out"' "$name --help"
    out=$("$p" --version </dev/null 2>&1); rc=$?
    check '[ $rc = 0 ] && [ "$out" = "$name 5.33 - Sept. 4, 1994" ]' "$name --version"
done

# 2. The catalogue of the demo floppies, made by the cataloguer.
cp "$fixtures/demo/"disk*.img "$work/"
start "'$disklore'"
past_configuration "index"
expect_screen "database file name" "index: database question"
keys Enter
expect_screen "not found, any in-memory" "index: no database yet"
keys Space
keys a; keys i; expect_screen "Hit space bar to read next disk from drive A" "index: first disk prompt"
keys Space; expect_screen "Volume name: UTILITIES" "index: first disk"
keys Space; expect_screen "Volume name: PICTURES" "index: second disk"
keys Space; expect_screen "No volume name found" "index: third disk"
keys e; keys games Enter; expect_screen "Volume name: GAMES" "index: third disk named"
keys q; keys Escape
keys w; expect_screen "output database file name" "index: save question"
keys Enter; expect_screen "Ready" "index: saved"
keys q; keys y
expect_screen "EXIT=0" "index: quit"
check '[ -s DISKLORE.DIR ]' "demo catalogue written"

# 3. dkstamp without arguments: both names asked. The catalogue already has its .ID entries, so
#    the copy is the same.
start "'$dkstamp'"
expect_screen "DKSTAMP - DISKLORE database modification utility version 5.33" "dkstamp banner"
past_configuration "dkstamp"
expect_screen "Enter/edit input database file name" "dkstamp input question"
keys Enter
expect_screen "3 disks, 5 subdirectories, 18 files" "dkstamp counts"
expect_screen "$work/ID-ADDED.DIR" "dkstamp output name offered"
keys Enter
expect_screen "** Done **" "dkstamp done"
expect_screen "EXIT=0" "dkstamp status"
check 'cmp -s DISKLORE.DIR ID-ADDED.DIR' "dkstamp copy of a stamped catalogue unchanged"

# dkstamp with its arguments: the input is not asked; the output named like it is refused.
start "'$dkstamp' '*' DISKLORE.DIR"
past_configuration "dkstamp arguments"
expect_screen "3 disks, 5 subdirectories, 18 files" "dkstamp arguments counts"
keys Home C-End; keys DISKLORE.DIR Enter
expect_screen "is the input database; the output needs a name of its own" "dkstamp refuses its input"
keys Space
keys Home C-End; keys STAMPED.DIR Enter
expect_screen "EXIT=0" "dkstamp arguments status"
check 'cmp -s DISKLORE.DIR STAMPED.DIR' "dkstamp named output"

# 4. dkmerge with every argument: the catalogue with itself, a common category for the first.
start "'$dkmerge' '*' DISKLORE.DIR ID-ADDED.DIR TWICE.DIR SHELF -"
expect_screen "DISKLORE database merging utility version 5.33" "dkmerge banner"
past_configuration "dkmerge"
expect_screen "ID-ADDED.DIR: 3 disks, 5 subdirectories, 18 files" "dkmerge second input"
for name in GAMES PICTURES UTILITIES; do
    expect_screen "Error: duplicate volume name $name" "dkmerge duplicate $name"
    keys Space
done
expect_screen "EXIT=0" "dkmerge status"
loads_cleanly TWICE.DIR 6

# dkmerge without arguments: every name and both categories asked.
start "'$dkmerge'"
past_configuration "dkmerge prompts"
expect_screen "Enter/edit name of first input database:" "dkmerge first question"
keys Home C-End; keys Enter; expect_screen "Need a file name!" "dkmerge empty name"
keys Space
keys Home C-End; keys TWICE.DIR Enter
expect_screen "Enter/edit name of second input database:" "dkmerge second question"
keys Home C-End; keys TWICE.DIR Enter
expect_screen "Enter/edit name for merged database:" "dkmerge output question"
expect_screen "$work/MERGED.DIR" "dkmerge output default"
keys Home C-End; keys FOUR.DIR Enter
expect_screen "Enter common category for files from first database:" "dkmerge first category"
keys Enter
expect_screen "Enter common category for files from second database:" "dkmerge second category"
keys Enter
for _ in 1 2 3; do wait_for "duplicate volume name" && keys Space; done
expect_screen "EXIT=0" "dkmerge prompts status"
loads_cleanly FOUR.DIR 12

# A catalogue of 192 disks, merged from 12 disks: more than a 144-name page.
for step in "FOUR.DIR FOUR.DIR D24.DIR" "D24.DIR D24.DIR D48.DIR" "D48.DIR D48.DIR D96.DIR" \
            "D96.DIR D96.DIR BIG.DIR"; do
    set -- $step
    start "'$dkmerge' '*' $1 $2 $3 - -"
    past_configuration "grow $3"
    for _ in 1 2 3; do wait_for "duplicate volume name" && keys Space; done
    expect_screen "EXIT=0" "grow $3"
done
loads_cleanly BIG.DIR 192

# 5. dkcleave with arguments, on the large catalogue: the first page full, PgDn to the second,
#    its first name marked.
start "'$dkcleave' '*' BIG.DIR LEFT RIGHT"
expect_screen "DKCLEAVE - DISKLORE database splitting utility version 5.33" "dkcleave banner"
past_configuration "dkcleave"
expect_screen "Enter/edit input database file name" "dkcleave input question"
keys Enter
expect_screen "192 disks, 257 subdirectories, 1152 files" "dkcleave counts"
expect_screen "$work/LEFT.DIR" "dkcleave first output"
keys Enter
expect_screen "$work/RIGHT.DIR" "dkcleave second output"
keys Enter
expect_screen "space - toggle mark, arrows or PgUp/PgDn - move, S - sort, W - write, A - abort" "marking screen"
# Sorted by name: 64 GAMES, 64 PICTURES, then UTILITIES; 144 names on the first page.
names_shown() { tm capture-pane -p -t e2e | grep -oE "GAMES|PICTURES|UTILITIES" | wc -l; }
check '[ "$(names_shown)" = 144 ]' "first page: 6 columns of 24 names"
check 'tm capture-pane -p -t e2e | grep -qE "^GAMES +GAMES +PICTURES +PICTURES +PICTURES +UTILITIES *$"' "first page: the columns in order"
keys PPage; keys PgDn
expect_screen "UTILITIES    UTILITIES" "second page"
check '[ "$(names_shown)" = 48 ] && [ "$(tm capture-pane -p -t e2e | grep -c "^UTILITIES    UTILITIES *$")" = 24 ]' "second page: the 48 names left, in two columns"
keys Space
keys w
expect_screen "191 disks to $work/LEFT.DIR" "dkcleave result"
expect_screen "EXIT=0" "dkcleave status"
loads_cleanly LEFT.DIR 191
loads_cleanly RIGHT.DIR 1

# dkcleave without arguments on the demo catalogue: GAMES (its last disk) marked; merged back,
# the halves give the catalogue byte for byte.
start "'$dkcleave'"
past_configuration "dkcleave prompts"
keys Enter
keys Enter; keys Enter
expect_screen "space - toggle mark" "dkcleave prompts marking screen"
keys Space; keys W
expect_screen "EXIT=0" "dkcleave prompts status"
loads_cleanly 1ST_HALF.DIR 2
start "'$dkmerge' '*' 1ST_HALF.DIR 2ND_HALF.DIR BACK.DIR"
past_configuration "merge back"
expect_screen "Enter common category for files from first database:" "merge back first category"
keys Enter
keys Enter
expect_screen "EXIT=0" "merge back status"
check 'cmp -s DISKLORE.DIR BACK.DIR' "cleave then merge gives the catalogue back"

# An abort writes nothing.
start "'$dkcleave' '*' DISKLORE.DIR GONE1 GONE2"
past_configuration "dkcleave abort"
keys Enter; keys Enter; keys Enter
expect_screen "space - toggle mark" "dkcleave abort marking screen"
keys a
expect_screen "Aborting, nothing has been written" "dkcleave abort message"
keys Space
expect_screen "EXIT=1" "dkcleave abort status"
check '[ ! -e GONE1.DIR ] && [ ! -e GONE2.DIR ]' "abort leaves no outputs"
check '[ -z "$(ls | grep -F .\$)" ]' "no temporary files left"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
