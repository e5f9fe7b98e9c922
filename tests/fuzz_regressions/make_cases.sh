#!/usr/bin/env bash
# The regression cases that were written from the description of a fault fuzzing showed,
# rather than copied from a finding:
#   tests/fuzz_regressions/make_cases.sh        (writes into tests/fuzz_regressions/)
# The other files here are findings as libFuzzer wrote them (build/fuzz/findings/TARGET),
# renamed after the fault. Each file is one case for the target of its directory.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/database_loader"

# A database of `disks` disks all named "OLD ONE" and one file on the first, root entry
# "Root"; the file's comment and category are the given lines.
database() {
    local disks=$1
    printf "DISKLORE\n5.33\n\\x$(printf %02x "$disks")\\x00\\x01\\x00\\x01\\x00"
    for _ in $(seq "$disks"); do
        # volume (11 bytes), total, free, file count 1, subdir count, date: 25 bytes, bootable
        printf 'OLD ONE    '; head -c 8 /dev/zero; printf '\x01'; head -c 5 /dev/zero; printf N
    done
    printf '\x00\x00Root\n'
    # name "A" (9 bytes), ext "TXT" (4), date, time, size, disk 0, parent 0 (12): 25 bytes
    printf 'A'; head -c 8 /dev/zero; printf 'TXT'; head -c 13 /dev/zero
    printf 'C%s\nC%s\n' "$2" "$3"
}

# A comment of carriage returns only: saved as an empty line with its marker, read back as no
# comment, saved differently the second time. Plain load, comments up to 1023 characters.
{ printf '\x06'; database 1 $'\r\r\r' $'\r'; } > "$out/database_loader/comment-of-carriage-returns"

# Merged into the target's catalog, whose first disk is also "OLD ONE": the merge's listing of
# duplicate volumes runs to a second page, whose prompt waited for Q, Esc or PgDn, while the
# target's terminal only ever typed Space.
{ printf '\x01'; database 30 x y; } > "$out/database_loader/merge-with-a-page-of-duplicate-volumes"

mkdir -p "$out/printer_ports" "$out/option_lines"
# DKLPORTS mapping PRN to a pipe to no command at all.
printf 'PRN=|' > "$out/printer_ports/pipe-to-no-command"
# A sort-key line holding the lowest int, whose negation overflowed.
printf '\x011,-2147483648' > "$out/option_lines/lowest-int-sort-key"
