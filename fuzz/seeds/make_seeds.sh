#!/usr/bin/env bash
# Writes the small seed inputs of the fuzz targets whose formats are the programs' own (the
# database and configuration files) or plain text (description files, terminal input, the
# environment variables, names and option lines):
#   fuzz/seeds/make_seeds.sh        (writes into fuzz/seeds/<target>/)
# Each file starts with the option byte its target reads first, where it reads one. The
# targets whose inputs are archives, images and disk images are seeded from tests/fixtures by
# scripts/fuzz.sh instead.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)

# printf formats for little-endian numbers.
u16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
u32() { printf '%s%s' "$(u16 $(($1 & 65535)))" "$(u16 $(($1 >> 16)))"; }
# A field of `width` bytes: the text, then NULs.
field() { local text=$1 width=$2; printf '%s' "$text"; head -c $((width - ${#text})) /dev/zero; }

seed() {  # seed TARGET NAME: standard input into fuzz/seeds/TARGET/NAME
    mkdir -p "$out/$1"
    cat > "$out/$1/$2"
}

# --- database_loader, database_codec: databases -------------------------------------------
# Counts and record numbers are 16 bits wide in the standard variant, 32 in the extended one.
width=16
num() { if [ "$width" = 32 ]; then u32 "$1"; else u16 "$1"; fi; }
disk() {  # volume, then 26 bytes in all (28 extended)
    printf '%-11s' "$1"
    printf "$(u32 1457664)$(u32 20480)$(num 3)$(u16 1)$(u16 $((14 << 9 | 3 << 5 | 15)))N"
}
file() {  # name ext disk member parent comment category ('-' for none)
    local member=0
    [ "$4" = 1 ] && member=$((width == 32 ? 1 << 31 : 1 << 15))
    field "$1" 9
    field "$2" 4
    printf "$(u16 $((14 << 9 | 3 << 5 | 15)))$(u16 $((12 << 11 | 30 << 5)))$(u32 1234)"
    printf "$(num $(($3 | member)))$(num "$5")"
    if [ "$6" = - ]; then printf ' '; else printf 'C%s\n' "$6"; fi
    if [ "$7" = - ]; then printf ' '; else printf 'C%s\n' "$7"; fi
}
# The records after the magic line.
records() {
    printf '5.33\n'
    printf "$(num 2)$(num 3)$(num 4)"
    disk "DISK ONE"
    disk "DISK TWO"
    printf "$(num 0)Root\n$(num 0)\\\\DOCS\n$(num 1)\\\\SRC\\\\OLD\n"
    file README TXT 0 0 1 "the read-me" docs
    file ARCHIVE ZIP 0 0 0 - -
    file MEMBER C 0 1 1 "in the archive" -
    file MAIN CPP 1 0 2 - code
}
byte() { printf "$(printf '\\x%02x' "$1")"; }
# database_loader: plain and merged, small and large capacities, the comment limits.
for option in 0 1 3 6 8 9; do
    { byte "$option"; printf 'DISKLORE\n'; records; } | seed database_loader "database-$option"
done
# database_codec: the magic comes from the option byte (bit 0 extended); bit 1 utility markers.
for option in 0 2 4; do
    { byte "$option"; records; } | seed database_codec "standard-$option"
done
width=32
for option in 1 3 9; do
    { byte "$option"; records; } | seed database_codec "extended-$option"
done

# utility_records: option byte (bits 0-1 the utility, bit 2 extended), the dkcleave marks,
# then the records after the magic line.
width=16
for option in 0 1 2; do
    { byte "$option"; byte 2; records; } | seed utility_records "standard-$option"
done
width=32
for option in 4 5 6; do
    { byte "$option"; byte 1; records; } | seed utility_records "extended-$option"
done
width=16

# --- config_file: a configuration file as the layout gives it, the defaults' shape -----------
{
    printf 'DKLCONfig\nAAA'
    for _ in $(seq 26); do printf '\n'; done
    printf 'YNNYMNYNNYNNNYNNNNNNYNNNNYNNNNNNNNNNNNNNNNNNN\0'
    printf 'YYYYYYYYYYYYYYYYY\0'
    for v in 0 1 2 3 80 25 64 5 60 0 10 4000 400 50 66 3 1 2 0 20 6 1 0 1 0 2 1 1 12 0 1 9 1 8 2 4 8 1 0 0; do
        printf "V$(u16 "$v")"
    done
    printf '\0'
    for v in 0 7 0 1 15 1 0 0 7 2 14 4 3 11 0; do printf "$(u16 "$v")"; done
    printf '*\nBAK\nTMP\n*\n\n\n'
    printf 'misc\nA:\\\n1,5\n1,2\n'
    printf 'YYN\0'
} | seed config_file defaults

# --- description_file: option byte, then a DESCRIPT.ION -------------------------------------
printf '\x00README.TXT The read-me file\r\nnoext no extension\r\na.b.c dotted\nother.txt elsewhere\r\n\x1a' |
    seed description_file plain
printf '\x01SUB The subdirectory\x04\xc2\r\nsub second line\n' | seed description_file subdirectory
printf '\x02"readme.txt" quoted\nREADME.TXT  two blanks\n\nREADME.TXT\n' | seed description_file odd

# --- key_decoder: option byte (bit 0: reads may time out), then terminal input ----------------
printf '\x00\x1b[A\x1b[1;5D\x1bOP\x1b[15;2~\x1b[[A\x1ba\x1b[8^\x1b[Z' | seed key_decoder keys
printf '\x01\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<32;11;5M\x1b[M !!\x1b' | seed key_decoder mouse
printf '\x00caf\xc3\xa9 \xe2\x95\x94\xf0\x9f\x98\x80\x80\xc3' | seed key_decoder utf8

# --- printer_ports, drive_map: the values of DKLPORTS and DKLDRIVES ---------------------------
printf 'PRN=|lpr -P desk,LPT2=/tmp/lpt2.txt,junk,ept=|cat,LPT3=' | seed printer_ports map
printf 'A=~/floppies/*.img,B=/dev/sdb,D=/srv/archive,e=one.img;two.img,1=x,F=' | seed drive_map map

# --- dos_names: host names, separated by NULs ------------------------------------------------
printf 'README.TXT\0readme.txt\0file number 1.txt\0file number 2.txt\0.profile\0caf\xc3\xa9.txt\0a.b.c\0LONGNAME~1.TXT\0' |
    seed dos_names names

# --- host_path: a tree, one path per line, a NUL, then the typed name -------------------------
printf 'Docs/Old/readme.txt\nsrc/Main.cpp\nDOCS\0docs\\OLD/README.TXT' | seed host_path nested
printf 'a/b\nA/c\0/A//C/' | seed host_path absolute

# --- option_lines: option byte (bit 0: sort keys; bit 1: after "5,-1"), then the line --------
printf '\x001,5,-3,17' | seed option_lines selection
printf '\x01-6,1,11' | seed option_lines sort-keys
printf '\x071,2' | seed option_lines sort-after-prefix

# --- printer_definition: option byte (bit 0: clear bit 7), then a definition file ------------
# The definitions shipped in printers/.
for f in "$out/../../printers"/*.def; do
    { printf '\x00'; cat "$f"; } | seed printer_definition "$(basename "$f")"
done
printf '\x01free text\n----\nPrinter name\nHigh\xe9\nLabel id\n\\E\\\n\\N 0x1B 033 255,256\n' |
    seed printer_definition continued-escape

# --- import_list: the column answers (flags; name, extension, comment, category), the list ---
printf '\x00\x01\x0a\x0f\x20README   TXT  the read-me     docs\nMAIN     CPP  the program\n' |
    seed import_list columns
printf '\x01\x01\x01\x0e\x00README.TXT   one\r\nnoext        two\n\n' | seed import_list name-with-extension
printf '\x03\xff\x00\x05\x05r\xe9sum\xe9.txt\x00hidden\nshort\n' | seed import_list odd-columns

# --- memory_figure: the three size limits (16 bits each), then the value of DKLMEMORY --------
printf '\xb8\x0b\x90\x01\x2c\x01%s' 8388608 | seed memory_figure default-limits
printf '\x00\x40\x00\x40\x00\x40%s' 2147483647 | seed memory_figure largest
printf '\x10\x00\x04\x00\x04\x00%s' 000000000000100000 | seed memory_figure leading-zeros
printf '\x10\x00\x04\x00\x04\x00%s' '-1' | seed memory_figure signed
printf '\xff\xff\xff\xff\xff\xff%s' 2000 | seed memory_figure too-little

# --- viewer: option byte (bit 0 strip the high bit; bits 4-7 the count of key bytes), the keys,
# then the file viewed
printf '\x30\x00\x01\x00Line one\r\n\tindented\x07\x1b[2J\r\n\xc9\xcd\xbb caf\xe9\n' |
    seed viewer text
{ printf '\x41\x00\x03\x01\x00'; for i in $(seq 40); do printf 'line %s of a long file\n' "$i"; done; } |
    seed viewer long
printf '\x00\xff\xfe\x00\x00\x0d\x0d\x0d' | seed viewer binary

# --- batch_command_line: the arguments, one a line ----------------------------------------------
printf -- '--find\n*.TXT\n--database\nCAT.DIR' | seed batch_command_line find
printf -- '--export\n--separator\n;\n--quote\n--database\nCAT.DIR' | seed batch_command_line export
printf -- '--volumes\n--database\nCAT.DIR' | seed batch_command_line volumes
printf -- '--index\ndisk\n*.none\n--database\nCAT.DIR' | seed batch_command_line index
printf -- '--find\n--bogus' | seed batch_command_line usage
