# What the tmux-driven tests share, sourced after their arguments are read: a scratch
# directory of their own (the current one meanwhile), the fixtures, the tmux socket of the
# current start, the counts of checks and the clean-up of every server they started.
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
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
