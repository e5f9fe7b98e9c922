#!/usr/bin/env bash
# Measures the CPU time disklore uses while it waits for a key: starts it in tmux, lets it
# settle, and reads its user+system clock ticks from /proc over an idle interval.
set -eu
program=${1:-build/default/disklore}
seconds=${2:-5}
sock=$(mktemp -u)
tmux -S "$sock" new-session -d -s idle -x 80 -y 25 "TERM=xterm-256color $(realpath "$program")"
trap 'tmux -S "$sock" kill-server 2>/dev/null' EXIT
sleep 1
pid=$(tmux -S "$sock" display-message -p -t idle '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
before=$(ticks "$pid")
sleep "$seconds"
after=$(ticks "$pid")
echo "idle for ${seconds}s: $((after - before)) clock ticks of CPU (of $(getconf CLK_TCK) per second)"
