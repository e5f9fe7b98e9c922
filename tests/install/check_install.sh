#!/usr/bin/env bash
# Installs the build into a prefix of its own, as a packager would, and checks that every
# program and its manual page are there, that each page renders without a warning, and that
# each installed program answers --version.
set -u
cmake=${1:?usage: check_install.sh CMAKE BUILD_DIR PROGRAM...}
build=${2:?usage: check_install.sh CMAKE BUILD_DIR PROGRAM...}
shift 2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
passes=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { passes=$((passes + 1)); }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
for program in "$@"; do
    if [ -x "$prefix/bin/$program" ]; then pass; else fail "$program not installed"; fi
    if "$prefix/bin/$program" --version </dev/null | grep -q "^$program 5.33"; then pass
    else fail "$program --version"; fi
    page="$prefix/share/man/man1/$program.1"
    if [ -f "$page" ]; then pass; else fail "$page not installed"; continue; fi
    warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
    if [ -z "$warnings" ]; then pass; else fail "$program.1: $warnings"; fi
    rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    if grep -q "^SYNOPSIS" <<<"$rendered" && grep -q "^EXIT STATUS" <<<"$rendered"; then pass
    else fail "$program.1 does not render its sections"; fi
done
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
