#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and UndefinedBehavior-
# Sanitizer on) and runs some or all of them for a given time each:
#   scripts/fuzz.sh TARGET [SECONDS]                e.g. scripts/fuzz.sh database_loader 600
#   scripts/fuzz.sh [-j JOBS] TARGET... [SECONDS]   several, JOBS at a time (default 3)
#   scripts/fuzz.sh [-j JOBS] all [SECONDS]         every target in fuzz/
# The build runs as many compilers as the machine has cores (nproc), or FUZZ_BUILD_JOBS.
# Each target starts from its seeds (fuzz/seeds/TARGET, the fixtures of its formats, and its
# regression cases in tests/fuzz_regressions/TARGET) and keeps its corpus in
# build/fuzz/corpus/TARGET between runs. Findings (crash-*, timeout-*, oom-*, leak-*) are
# kept in build/fuzz/findings/TARGET until removed; once fixed, each becomes a regression case
# (a small file in tests/fuzz_regressions/TARGET). Prints per target the seconds, executions,
# coverage and findings, and exits 1 when there are findings.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=3
if [ "${1:-}" = -j ]; then
    jobs=${2:?-j needs a number}
    shift 2
fi
[ $# -ge 1 ] || { echo "usage: scripts/fuzz.sh [-j JOBS] TARGET...|all [SECONDS]" >&2; exit 2; }
seconds=60
if [ $# -ge 2 ] && [[ ${!#} =~ ^[0-9]+$ ]]; then
    seconds=${!#}
    set -- "${@:1:$#-1}"
fi

EXTRA_PACKAGES="clang libclang-rt-14-dev" scripts/install-deps.sh
cmake --preset fuzz >/dev/null
build=build/fuzz
all_targets=$(for f in fuzz/*.cpp; do basename "$f" .cpp; done)
if [ "$*" = all ]; then
    targets=$all_targets
else
    for t in "$@"; do
        grep -qx "$t" <<< "$all_targets" || { echo "no fuzz target $t" >&2; exit 2; }
    done
    targets="$*"
fi
# shellcheck disable=SC2086
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target $targets

# Seeds of the targets that read real archives, images and disks: each fixture, after the
# option byte that makes the target read it as its format.
fixture_seeds() {
    local t=$1 dir=$2 f byte
    case $t in
        archive_readers)
            for f in tests/fixtures/arc/*.arc tests/fixtures/arj/*.arj tests/fixtures/arj/*.a0? \
                     tests/fixtures/lzh/*.lzh tests/fixtures/zip/*.exe; do
                case $f in
                    *.arc) byte=10 ;; *.arj | *.a0?) byte=11 ;; *.lzh) byte=12 ;; *) byte=16 ;;
                esac
                { printf "\\x$byte"; cat "$f"; } > "$dir/$(basename "$f")"
            done ;;
        zip_reader)
            for f in tests/fixtures/zip/*.zip tests/fixtures/zip/*.z01 tests/fixtures/zip/*.exe \
                     tests/fixtures/zip64/*.zip; do
                case $f in *.exe) byte=19 ;; *) byte=18 ;; esac
                { printf "\\x$byte"; cat "$f"; } > "$dir/$(basename "$f")"
            done ;;
        libarchive_readers)
            for f in tests/fixtures/libarchive/*.*; do
                case $f in
                    *.tar | *.tgz | *.tbz | *.txz) byte=00 ;; *.gz | *.bz2 | *.xz) byte=01 ;;
                    *.7z) byte=02 ;; *.rar) byte=03 ;; *.cab) byte=04 ;; *) continue ;;
                esac
                { printf "\\x$byte"; cat "$f"; } > "$dir/$(basename "$f")"
            done ;;
        image_readers)
            for f in tests/fixtures/images/*.*; do
                case $f in
                    *.gif) byte=00 ;; *.bmp) byte=01 ;; *.pcx) byte=02 ;; *.jpg) byte=03 ;;
                    *.tif) byte=04 ;; *) continue ;;
                esac
                { printf "\\x$byte"; cat "$f"; } > "$dir/$(basename "$f")"
            done ;;
        fat_volume)
            cp tests/fixtures/demo/*.img "$dir/" ;;
        imd_image)
            cp tests/fixtures/imd/*.imd "$dir/" ;;
        raw_cd_image)
            cp tests/fixtures/iso/*.bin tests/fixtures/iso/*.cue "$dir/" ;;
        iso9660_volume)  # from sector 16 on, the first 128 KiB
            for f in tests/fixtures/iso/*.iso; do
                head -c $((32768 + 131072)) "$f" | tail -c +32769 > "$dir/$(basename "$f")"
            done ;;
    esac
}

run_one() {
    local t=$1 seeds=$build/seeds/$1 corpus=$build/corpus/$1 findings=$build/findings/$1
    local dict=()
    rm -rf "$seeds"
    mkdir -p "$seeds" "$corpus" "$findings" "$build/logs"
    [ -d "fuzz/seeds/$t" ] && cp "fuzz/seeds/$t"/* "$seeds/"
    [ -d "tests/fuzz_regressions/$t" ] && cp "tests/fuzz_regressions/$t"/* "$seeds/"
    fixture_seeds "$t" "$seeds"
    local options=()
    [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
    # A target's own libFuzzer options, such as closing the noise of a whole program's messages.
    [ -f "fuzz/$t.options" ] && read -r -a options < "fuzz/$t.options"
    # A copy runs, so that a rebuild meanwhile does not replace the program under it.
    cp "$build/$t" "$build/logs/$t.bin"
    nice -n 10 "$build/logs/$t.bin" -max_total_time="$seconds" -print_final_stats=1 \
        -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" "${dict[@]}" "${options[@]}" \
        "$corpus" "$seeds" > "$build/logs/$t.log" 2>&1 || true
    rm -f "$build/logs/$t.bin"
}

summary() {
    local t=$1 log=$build/logs/$1.log execs cov found
    # A log without figures (a run that stopped early) leaves them unknown, not the summary.
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
    found=$(find "$build/findings/$t" -type f | wc -l)
    printf '%-18s %6ss %12s executions  coverage %5s  corpus %5s  findings %s\n' "$t" \
        "$seconds" "${execs:-?}" "${cov:-?}" "$(find "$build/corpus/$t" -type f | wc -l)" "$found"
    find "$build/findings/$t" -type f -printf '    %p\n'
    grep -m1 -E '^==[0-9]+==ERROR|runtime error|^broken:|ALARM|out-of-memory' "$log" |
        sed 's/^/    /' || true
}

running=0
for t in $targets; do
    run_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

status=0
for t in $targets; do
    summary "$t"
    [ -z "$(find "$build/findings/$t" -type f)" ] || status=1
done
exit $status
