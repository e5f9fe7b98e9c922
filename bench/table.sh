# Sourced by the benchmark scripts: the rows of one table of our programs against their peers,
# the busy loops of a loaded pass, the check that an older build writes the same bytes, and
# the growth of a cost with the size of its data.
# The sourcing script sets `build` (our build directory), `runs`, `data` (a scratch directory)
# and `baseline` (an older build directory, or empty), calls table_start first and
# table_finish last. LOAD=n in the environment asks table_passes for the loaded pass.

compare="$build/bench_compare"
table_failures=0
check_outputs=1  # a row's outputs are compared with the baseline's once, in the first pass
load_pids=()

table_start() {
    trap 'table_stop_load; rm -rf "$data"' EXIT
    if [ -n "$baseline" ]; then
        baseline=$(realpath "$baseline")
        [ -x "$baseline/disklore" ] || { echo "no disklore in BASELINE $baseline" >&2; exit 2; }
    fi
}

table_header() {
    printf '%-46s %8s %8s %8s %8s %6s  %-16s %-14s' workload "our min" "our med" "peer min" \
        "peer med" ratio goal "peak RSS"
    [ -n "$baseline" ] && printf ' %8s %6s %s' "base med" "b.rat" "output"
    printf '\n'
}

# N busy loops, one per CPU they are to take, until table_stop_load.
table_start_load() {
    local i
    for ((i = 0; i < $1; ++i)); do
        (while :; do :; done) &
        load_pids+=($!)
    done
}

table_stop_load() {
    local pid
    for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${load_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    load_pids=()
}

# table_row NAME GOAL [-o FILE]... [-x] -- PROGRAM ARGS... -- PEER ARGS...
# PROGRAM is one of our build's programs. Each FILE is an output of ours: removed before every
# run, and compared with the baseline's, as is the standard output. -x: the catalogue passes
# the standard limits, so the goal of a peak RSS under 8 MB does not apply. Sets last_median
# and last_rss (kB).
table_row() {
    local name=$1 goal=$2 rss_goal=8 outputs=() fresh=() ours=() peer=() base=()
    shift 2
    while [ "$1" != -- ]; do
        case $1 in
            -o) outputs+=("$2"); fresh+=(--fresh "$2"); shift 2 ;;
            -x) rss_goal=-; shift ;;
            *) echo "table_row: unknown option $1" >&2; exit 2 ;;
        esac
    done
    shift
    while [ "$1" != -- ]; do ours+=("$1"); shift; done
    shift
    peer=("$@")
    [ -n "$baseline" ] && base=(-- "$baseline/${ours[0]}" "${ours[@]:1}")
    local line omin omed pmin pmed ratio orss prss bmin bmed bratio brss
    # Standard input is no terminal, as in a script: the utilities run without their screens.
    if ! line=$("$compare" "${fresh[@]}" "$runs" "$build/${ours[0]}" "${ours[@]:1}" -- "${peer[@]}" \
        "${base[@]}" </dev/null 2>"$data/compare.err"); then
        printf '%-46s FAILED (%s)\n' "$name" "$(cat "$data/compare.err")"
        table_failures=$((table_failures + 1))
        last_median=0 last_rss=0
        return
    fi
    read -r omin omed pmin pmed ratio orss prss bmin bmed bratio brss <<<"$line"
    local verdict="<= $goal " rss
    if [ "$goal" = - ]; then
        verdict="no goal"
    elif awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r <= g) }'; then
        verdict+=met
    else
        verdict+=missed
    fi
    rss=$(awk -v k="$orss" -v g="$rss_goal" 'BEGIN {
        printf "%.1f MB%s", k / 1024, g == "-" ? "" : (k < g * 1024 ? " <8 met" : " <8 missed") }')
    printf '%-46s %8.4f %8.4f %8.4f %8.4f %6.2f  %-16s %-14s' "$name" "$omin" "$omed" "$pmin" \
        "$pmed" "$ratio" "$verdict" "$rss"
    if [ -n "$baseline" ]; then
        table_same_bytes "${#outputs[@]}" "${outputs[@]}" "${ours[@]}"
        printf ' %8.4f %6.2f %s' "$bmed" "$bratio" "$same_bytes"
    fi
    printf '\n'
    last_median=$omed last_rss=$orss
}

# table_same_bytes N OUTPUT... PROGRAM ARGS...: runs the command once with the baseline and
# once with our build (ours last, so its outputs stay for the rows after) and says whether
# standard output, exit status and every output file are the same bytes (in same_bytes).
table_same_bytes() {
    same_bytes=-
    [ "$check_outputs" = 1 ] || return 0
    local n=$1 outputs=() which dir status f i differ=()
    shift
    outputs=("${@:1:n}")
    shift "$n"
    for which in baseline build; do
        dir="$data/check.$which"
        rm -rf "$dir" && mkdir "$dir"
        for f in "${outputs[@]}"; do rm -f "$f"; done
        status=0
        "${!which}/$1" "${@:2}" </dev/null >"$dir/stdout" 2>/dev/null || status=$?
        echo "$status" >"$dir/status"
        for i in "${!outputs[@]}"; do cp "${outputs[i]}" "$dir/$i" 2>/dev/null || true; done
    done
    cmp -s "$data/check.baseline/stdout" "$data/check.build/stdout" || differ+=(stdout)
    cmp -s "$data/check.baseline/status" "$data/check.build/status" || differ+=(status)
    for i in "${!outputs[@]}"; do
        cmp -s "$data/check.baseline/$i" "$data/check.build/$i" 2>/dev/null || differ+=("${outputs[i]##*/}")
    done
    if [ ${#differ[@]} = 0 ]; then
        same_bytes=same
    else
        same_bytes="DIFFERS: ${differ[*]}"
        table_failures=$((table_failures + 1))
    fi
}

# table_growth NAME SIZE:MEDIAN...: the cost per entry of each step between sizes (the start-up
# cancels out), in microseconds, and the last step's over the first's: 1.00 is linear. With two
# sizes, the whole cost per entry of each: the second's over the first's, with what linear and
# n log n growth give.
table_growth() {
    local name=$1
    shift
    echo "$@" | awk -v name="$name" '{
        for (i = 1; i <= NF; ++i) { split($i, p, ":"); n[i] = p[1]; t[i] = p[2] }
        line = sprintf("  %-40s", name)
        if (NF == 2) {
            a = t[1] / n[1] * 1e6; b = t[2] / n[2] * 1e6
            printf "%s %.3f / %.3f us per entry at %d / %d: x%.2f (linear 1.00, n log n %.2f)\n",
                line, a, b, n[1], n[2], (a > 0) ? b / a : 0, log(n[2]) / log(n[1])
            exit
        }
        for (i = 2; i <= NF; ++i) {
            c[i] = (t[i] - t[i - 1]) / (n[i] - n[i - 1]) * 1e6
            line = line sprintf(" %s-%s: %.3f", n[i - 1], n[i], c[i])
        }
        printf "%s us per entry; last step / first x%.2f (linear 1.00)\n", line,
            (c[2] > 0) ? c[NF] / c[2] : 0
    }'
}

# table_passes FUNCTION: the table FUNCTION prints, on the machine as it is, then again with
# LOAD busy loops running (the outputs are compared in the first pass only).
table_passes() {
    echo "-- quiet: no load of ours (the machine is shared: $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg))"
    "$1"
    if [ "${LOAD:-0}" -gt 0 ]; then
        echo
        table_start_load "$LOAD"
        echo "-- loaded: $LOAD busy loops running"
        check_outputs=0
        "$1"
        echo "(load average at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
        table_stop_load
    fi
}

# The exit status: 1 when a row failed or differed from the baseline.
table_finish() {
    if [ "$table_failures" -gt 0 ]; then
        echo "${0##*/}: $table_failures rows failed or differed from the baseline" >&2
        exit 1
    fi
}
