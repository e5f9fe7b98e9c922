#!/usr/bin/env bash
# The rooms check must fail on a lower room that includes a higher one, on a room missing
# from the table, and on fopen, isatty or std::filesystem outside platform/, and pass on a
# tree that keeps the layers (tests may include testing/, and tests, testing/ and platform/
# may open files as they like). The third argument picks the cases: includes or calls.
set -u
cmake_bin=$1
check=$2
cases=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

make_tree() {
    rm -rf "$work/src"
    mkdir -p "$work/src/low" "$work/src/high" "$work/src/testing" "$work/src/platform"
    printf '# table\nplatform:\nlow: platform\nhigh: low\ntesting: low\n' > "$work/src/ROOMS"
    printf '#include "low/a.h"\n' > "$work/src/high/b.h"
    printf '#include <vector>\n' > "$work/src/low/a.h"
    printf '#include "low/a.h"\n#include "testing/t.h"\n' > "$work/src/low/a_test.cpp"
    printf '#include "low/a.h"\n' > "$work/src/testing/t.h"
    printf '#include <filesystem>\nstd::FILE* f = std::fopen("x", "rb");\nint t = isatty(2);\n' \
        > "$work/src/platform/p.cpp"
    cp "$work/src/platform/p.cpp" "$work/src/testing/scratch.cpp"
    cp "$work/src/platform/p.cpp" "$work/src/high/b_test.cpp"
    # Names that only look alike, and a comment that names the calls.
    printf 'FILE* m = fmemopen(b, 4, "wb");\nFILE* d = fdopen(3, "rb");\nint fopen_count = 0;\n' \
        > "$work/src/low/alike.cpp"
    printf '// never std::fopen(name) nor std::filesystem here\n' >> "$work/src/low/alike.cpp"
}
run() { "$cmake_bin" -DSRC="$work/src" -P "$check" >"$work/out" 2>&1; }

make_tree
run || { cat "$work/out"; fail "a layered tree was refused"; }

if [ "$cases" = calls ]; then
    for call in 'std::FILE* f = std::fopen(name, "rb");' '#include <filesystem>' \
                'namespace fs = std::filesystem;' 'const bool tty = ::isatty(2) != 0;' \
                'FILE* g = fopen (name, "r");'; do
        make_tree
        printf '%s\n' "$call" > "$work/src/high/calls.cpp"
        run && fail "'$call' outside platform/ passed"
        grep -q 'high/calls.cpp' "$work/out" || fail "the report of '$call' does not name the file"
    done
    echo "rooms check: every forbidden call is caught"
    exit 0
fi

make_tree
printf '#include "high/b.h"\n' > "$work/src/low/c.cpp"
run && fail "low including high passed"
grep -q 'low/c.cpp' "$work/out" || fail "the report does not name the file"

make_tree
printf '  #  include "testing/t.h"\n' > "$work/src/low/d.cpp"
run && fail "a library file including testing/ passed"

make_tree
mkdir -p "$work/src/stray"; printf '\n' > "$work/src/stray/e.cpp"
run && fail "a room missing from the table passed"
echo "rooms check: all cases behave"
