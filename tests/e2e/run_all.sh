#!/usr/bin/env bash
# Drives the built program on a real pseudo-terminal through tmux: the framed colour screen,
# keys as a terminal sends them, and the terminal put back as it was on exit and on SIGTERM.
set -u
program=${1:?usage: run_all.sh path/to/disklore}
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

work=$(mktemp -d)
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
        "stty -g > '$work/before'; TERM=xterm-256color '$program'; echo \"EXIT=\$?\"; stty -g > '$work/after'; sleep 60"
    tm set-option -t e2e remain-on-exit on >/dev/null
}

expect_restored() {
    if wait_for "EXIT=$1"; then pass; else fail "$2: exit status $1 not seen"; fi
    sleep 0.2
    if [ "$(tm display-message -p -t e2e '#{alternate_on}')" = "0" ]; then pass; else fail "$2: still on the alternate screen"; fi
    if cmp -s "$work/before" "$work/after"; then pass; else fail "$2: terminal modes not restored"; fi
}

# 1. The frame, in colour, with the double-line box characters.
start
expect_screen "╔══" "frame"
expect_screen "║ Press any key" "frame"
expect_screen "╚══" "frame"
if tm capture-pane -p -e -t e2e | grep -q $'\e\\[30m\e\\[47m Disklore'; then pass; else fail "status line is not black on white"; fi

# 2. Keys as the terminal sends them.
tm send-keys -t e2e F1;     expect_screen "Key 0x3B00  F1" "F1"
tm send-keys -t e2e F3;     expect_screen "Key 0x3C00  F2" "F3 in the IBM layout"
tm send-keys -t e2e M-x;    expect_screen "Key 0x2D00  Alt+X" "Alt+X"
tm send-keys -t e2e Up;     expect_screen "Key 0x4800" "Up"
tm send-keys -t e2e C-Left; expect_screen "Key 0x7300" "Ctrl-Left"
tm send-keys -t e2e Escape; expect_screen "Key 0x001B  Ctrl-[" "lone Esc"

# 3. Quitting puts the terminal back.
tm send-keys -t e2e q
expect_restored 0 "quit"

# 4. So does SIGTERM.
start
expect_screen "Press any key" "second start"
pid=$(pgrep -n -f "^$program\$" || true)
if [ -n "$pid" ]; then kill -TERM "$pid"; else fail "program pid not found"; fi
expect_restored 143 "SIGTERM"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
