#!/usr/bin/env bash
# The rooms check must fail on a lower room that includes a higher one, and on a room missing
# from the table, and pass on a tree that keeps the layers (tests may include testing/).
set -u
cmake_bin=$1
check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

make_tree() {
    rm -rf "$work/src"; mkdir -p "$work/src/low" "$work/src/high" "$work/src/testing"
    printf '# table\nlow:\nhigh: low\ntesting: low\n' > "$work/src/ROOMS"
    printf '#include "low/a.h"\n' > "$work/src/high/b.h"
    printf '#include <vector>\n' > "$work/src/low/a.h"
    printf '#include "low/a.h"\n#include "testing/t.h"\n' > "$work/src/low/a_test.cpp"
    printf '#include "low/a.h"\n' > "$work/src/testing/t.h"
}
run() { "$cmake_bin" -DSRC="$work/src" -P "$check" >"$work/out" 2>&1; }

make_tree
run || { cat "$work/out"; fail "a layered tree was refused"; }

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
