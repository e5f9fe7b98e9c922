#!/usr/bin/env bash
# Drives the built cataloguer on a real pseudo-terminal through tmux: start-up, the framed
# colour menus, keys as a terminal sends them, and the terminal put back as it was on exit and
# on SIGTERM. Runs in an empty directory of its own.
set -u
program=${1:?usage: run_all.sh path/to/disklore}
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

program=$(realpath "$program")
fixtures=$(cd "$(dirname "$0")/../fixtures" && pwd)
work=$(mktemp -d)
cd "$work" || exit 1
sock="$work/tmux0.sock"
starts=0
failures=0
passes=0
trap 'for s in "$work"/tmux*.sock; do tmux -S "$s" kill-server 2>/dev/null; done; rm -rf "$work"' EXIT

tm() { tmux -S "$sock" "$@"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { passes=$((passes + 1)); }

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

# Each start gets a server of its own: a new session on a server that is still shutting down
# would be lost with it.
start() {
    tm kill-server 2>/dev/null
    starts=$((starts + 1))
    sock="$work/tmux$starts.sock"
    tm new-session -d -s e2e -x 80 -y 25 \
        "stty -g > '$work/before'; DKLDRIVES='A=$work/disk*.img' TERM=xterm-256color '$program' $*; echo \"EXIT=\$?\"; stty -g > '$work/after'; sleep 60"
    tm set-option -t e2e remain-on-exit on >/dev/null
}

expect_restored() {
    if wait_for "EXIT=$1"; then pass; else fail "$2: exit status $1 not seen"; fi
    sleep 0.2
    if [ "$(tm display-message -p -t e2e '#{alternate_on}')" = "0" ]; then pass; else fail "$2: still on the alternate screen"; fi
    if cmp -s "$work/before" "$work/after"; then pass; else fail "$2: terminal modes not restored"; fi
}

# 1. Start-up in an empty directory: the banner, then the configuration file is missing.
start
expect_screen "DISKLORE disk indexing program version 5.33 - Sept. 4, 1994" "banner"
expect_screen "DISKLORE.CNF not found." "missing configuration"
tm send-keys -t e2e Space
expect_screen "Enter/edit input database file name, TAB popup, or ESC:" "database name question"
tm send-keys -t e2e Enter
expect_screen "DISKLORE.DIR not found, any in-memory" "missing database"
tm send-keys -t e2e Space

# 2. The main menu, framed, in colour, with the bar on its first command.
expect_screen "Disklore Main Menu" "main menu"
expect_screen "╔═══" "frame"
expect_screen "╚═══" "frame"
expect_screen "No database loaded" "status check"
if tm capture-pane -p -e -t e2e | grep -qF $'\e[30m\e[45m^F quick find'; then pass; else fail "bar is not black on magenta on ^F quick find"; fi
tm send-keys -t e2e Down
sleep 0.3
if tm capture-pane -p -e -t e2e | grep -qF $'\e[30m\e[45mPrint and other output menu'; then pass; else fail "Down did not move the bar"; fi

# 3. The sub-menus and back, and the statistics.
tm send-keys -t e2e a;      expect_screen "Disklore Indexing Menu" "indexing menu"
expect_screen "Make .ID entries                   YES" "indexing menu values"
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "back from indexing"
tm send-keys -t e2e p;      expect_screen "File/volume listing Menu" "listing menu"
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "back from listing"
tm send-keys -t e2e d;      expect_screen "1  subdirectories (600 max)" "statistics"

# 4. Quit asks, and puts the terminal back.
tm send-keys -t e2e q;      expect_screen "Return to DOS? Y" "quit question"
tm send-keys -t e2e y
expect_restored 0 "quit"

# 5. A configuration named on the command line, and the database named after it.
start MY =
expect_screen "$work/MY.CNF not found." "configuration from the command line"
tm send-keys -t e2e Space
expect_screen "$work/MY.DIR" "database named after the configuration, asked for"
tm send-keys -t e2e Escape
expect_screen "Disklore Main Menu" "main menu after MY ="
tm send-keys -t e2e d;      expect_screen "Current database name: $work/MY.DIR" "database named after the configuration"
tm send-keys -t e2e C-q
expect_restored 0 "quick quit"

# 6. Indexing the demo floppies from the queue in drive A:, saving, and the catalogue back after
#    a restart.
cp "$fixtures/demo/"disk*.img "$work/"
start
expect_screen "not found." "demo start"
tm send-keys -t e2e Space
expect_screen "database file name" "demo database question"
tm send-keys -t e2e Enter
expect_screen "not found, any in-memory" "demo database missing"
tm send-keys -t e2e Space
expect_screen "Disklore Main Menu" "demo main menu"
tm send-keys -t e2e a;      expect_screen "Disklore Indexing Menu" "demo indexing menu"
tm send-keys -t e2e i;      expect_screen "Hit space bar to read next disk from drive A" "first disk prompt"
tm send-keys -t e2e Space;  expect_screen "Volume name: UTILITIES" "first disk"
tm send-keys -t e2e Space;  expect_screen "Volume name: PICTURES" "second disk"
tm send-keys -t e2e Space;  expect_screen "No volume name found" "unlabelled third disk"
tm send-keys -t e2e e;      expect_screen "Enter name for this disk:" "name question"
tm send-keys -t e2e games Enter
expect_screen "Volume name: GAMES" "third disk named"
expect_screen "Name used but not written to disk" "name not written"
tm send-keys -t e2e q
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "back to the main menu"
tm send-keys -t e2e d;      expect_screen "3  disks          (300 max)" "three disks indexed"
tm send-keys -t e2e w;      expect_screen "output database file name" "save question"
tm send-keys -t e2e Enter;  expect_screen "Ready" "saved"
tm send-keys -t e2e q;      expect_screen "Return to DOS? Y" "quit after saving"
tm send-keys -t e2e y
expect_restored 0 "quit after saving"
start
expect_screen "not found." "restart"
tm send-keys -t e2e Space
expect_screen "$work/DISKLORE.DIR" "database name offered"
tm send-keys -t e2e Enter
expect_screen "Disklore Main Menu" "main menu after loading"
tm send-keys -t e2e d;      expect_screen "3  disks          (300 max)" "catalogue back after restart"
tm send-keys -t e2e C-q
expect_restored 0 "quick quit after loading"

# 7. Tab in the "Write database to disk" name prompt: the file picker over the database's
#    directory, with the bar on its first file; into a subdirectory, a file picked there, and
#    the catalogue saved under that name.
mkdir "$work/OLD" && echo old > "$work/OLD/PAST.DIR"
start
expect_screen "not found." "picker start"
tm send-keys -t e2e Space
expect_screen "database file name" "picker database question"
tm send-keys -t e2e Enter
expect_screen "Disklore Main Menu" "picker main menu"
tm send-keys -t e2e w;      expect_screen "$work/DISKLORE.DIR" "picker save question"
tm send-keys -t e2e Tab;    expect_screen "Files matching $work/*.DIR" "picker opened"
expect_screen "Space/enter - select, arrows or PgUp/PgDn - move cursor" "picker help line"
expect_screen "[OLD]" "picker subdirectory"
if tm capture-pane -p -e -t e2e | grep -qF $'\e[30m\e[45mDISKLORE.DIR'; then pass; else fail "picker bar is not on the first file"; fi
tm send-keys -t e2e Up Enter
expect_screen "Files matching $work/OLD/*.DIR" "picker in the subdirectory"
tm send-keys -t e2e Space
expect_screen "Enter/edit output database file name, TAB popup, or ESC:" "question back after the pick"
expect_screen "$work/OLD/PAST.DIR" "picked name in the question"
tm send-keys -t e2e Enter;  expect_screen "Disklore Main Menu" "saved under the picked name"
if [ -f "$work/OLD/PAST.BAK" ] && head -c 8 "$work/OLD/PAST.DIR" | grep -qF DISKLORE; then pass; else fail "database not written to the picked file"; fi
tm send-keys -t e2e C-q
expect_restored 0 "quick quit after the picker"

# 8. So does SIGTERM.
start
expect_screen "not found." "second start"
pid=$(pgrep -n -f "^$program\$" || true)
if [ -n "$pid" ]; then kill -TERM "$pid"; else fail "program pid not found"; fi
expect_restored 143 "SIGTERM"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
