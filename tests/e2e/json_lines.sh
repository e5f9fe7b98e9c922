#!/usr/bin/env bash
# The JSON Lines of --export --json and --volumes --json, checked by python's json module on a
# database written here byte by byte from the file layout (not by the program's own encoder)
# whose names, paths, comments and categories hold every byte a database can hold. Each text
# is compared with python's own CP437 decoding of the bytes stored, and each object field by
# field with the export record of the same file. The export record is the listing's: it ends
# a text at a NUL byte and takes byte 1 for its wrapped-line mark, as the DOS program did, so
# that comparison runs on the same database without those two bytes.
set -euo pipefail
program=$(realpath "${1:?usage: json_lines.sh path/to/disklore}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - "$program" <<'EOF'
import csv, datetime, io, json, struct, subprocess, sys

program = sys.argv[1]
every = bytes(b for b in range(256) if b != 10)  # a text line holds any byte but LF

def line(b):
    return b + b"\n"

def name_field(b, width):
    return b + b"\0" * (width - len(b))

def text(marker_text):
    return b" " if marker_text is None else b"C" + line(marker_text)

def dos_date(y, m, d):
    return (y - 1980) << 9 | m << 5 | d

def dos_time(h, mi, s):
    return h << 11 | mi << 5 | s // 2

volumes = [b"\x80\xff\"\\ \x02\x7fNAME", b"PLAIN"]
subdirs = [(0, b"Root"), (0, b"\\" + bytes(range(32, 127)).replace(b"\\", b"/")),
           (0, b"\\HIGH\\" + bytes(range(128, 256))[:120]), (1, b"\\BIN")]
# name, ext, date, time, size, disk, member, parent, comment, category
files = [
    (b"", b"ID", 0, 0, 0, 0, False, 0, every[:64], bytes(range(128, 256))),
    (b"\x80\"\\;,\x02\x7f\xff", b"\xe1\"\\", dos_date(1994, 3, 5), dos_time(10, 30, 4), 1234, 0,
     False, 1, every[64:128][::-1], bytes(b for b in range(128) if b != 10)),
    (b"TOOLS", b"ZIP", dos_date(2000, 2, 29), dos_time(23, 59, 58), 0xFFFFFFFF, 0, False, 2,
     None, None),
    (b"MEMBER", b"TXT", dos_date(1980, 13, 0), dos_time(25, 61, 62), 7, 0, True, 2, every[128:192],
     None),
    (b"MEMBER", b"TXT", 0, 0, 8, 0, True, 2, every[192:], b"\rX"),  # a CR ending a line ends it
    (b"", b"ID", 0, 0, 0, 0, False, 2, b"", None),  # an empty text is none
    (b"CAT", b"EXE", dos_date(2107, 12, 31), 0, 9, 1, False, 3, None, b"tools"),
]
def database(file_name, without=b""):
    def t(b):
        return bytes(c for c in b if c not in without) or None if b is not None else None
    db = line(b"DISKLORE") + line(b"5.33") + struct.pack("<HHH", len(volumes), len(subdirs),
                                                          len(files))
    for i, v in enumerate(volumes):
        db += v.ljust(11, b" ") + struct.pack("<IIHHHc", 1457664 - i, 1000 + i, 3, 1,
                                              dos_date(2026, 12, 31) if i == 0 else 0,
                                              b"YN"[i:i + 1])
    for disk, path in subdirs:
        db += struct.pack("<H", disk) + line(path)
    for name, ext, d, t_, size, disk, member, parent, comment, category in files:
        # A member's parent is its archive's file number (2); the others a subdirectory.
        db += name_field(name, 9) + name_field(ext, 4) + struct.pack(
            "<HHIHH", d, t_, size, disk | (0x8000 if member else 0), 2 if member else parent)
        db += text(t(comment)) + text(t(category))
    open(file_name, "wb").write(db)
    return [f[:8] + (t(f[8]), t(f[9])) for f in files]

def run(database_name, *args):
    r = subprocess.run([program, *args, "--database", database_name], capture_output=True)
    assert r.returncode == 0, (args, r.returncode, r.stderr)
    assert r.stderr == b"", r.stderr
    return r.stdout

def decoded(b):
    return None if b is None else b.decode("cp437")

def json_lines(database_name, *args):
    return [json.loads(l) for l in run(database_name, *args).decode("utf-8").split("\n")[:-1]]

# Every byte: the texts are python's decoding of the bytes stored.
stored = database("T.DIR")
objects = json_lines("T.DIR", "--export", "--json")
assert len(objects) == len(files), objects
for o, f in zip(objects, stored):
    assert (o["name"], o["ext"], o["comment"], o["category"]) == tuple(
        decoded(f[k]) for k in (0, 1, 8, 9)), (o, f)
assert "".join(objects[k]["comment"] for k in (0, 1, 3, 4)) == decoded(
    every[:64] + every[64:128][::-1] + every[128:])

# The export records, field by field.
expected = database("E.DIR", b"\0\1")
objects = json_lines("E.DIR", "--export", "--json")
records = list(csv.reader(io.StringIO(run("E.DIR", "--export", "--quote").decode("cp437"),
                                      newline="")))
assert len(objects) == len(files) and len(records) == len(files), records
for o, r, f in zip(objects, records, expected):
    name, ext, d, t, size, disk, member, parent, comment, category = f
    (r_name, r_ext, r_size, r_month, r_day, r_year, r_hour, r_minute, r_second, r_volume,
     r_subdir, r_archive, r_category, r_comment) = r  # categories first, by default
    kind = "member" if member else ("id" if name == b"" else "file")
    assert o["kind"] == kind, o
    # The export record's fields, one by one.
    assert o["name"] == r_name and o["name"] == decoded(name), (o, r)
    assert (".ID" if kind == "id" else o["ext"]) == r_ext and o["ext"] == decoded(ext), (o, r)
    assert o["disk"] == r_volume.rstrip(" ") == decoded(volumes[disk]), (o, r)
    assert (o["path"] if o["path"] != "\\" else "Root") == r_subdir, (o, r)
    assert (o["member_of"] or "") == r_archive, (o, r)
    assert o["member_of"] == ("TOOLS.ZIP" if member else None), o
    assert (o["comment"] or "") == r_comment and o["comment"] == decoded(comment), (o, r)
    assert (o["category"] or "") == r_category and o["category"] == decoded(category), (o, r)
    assert o["dos_date"] == d and o["dos_time"] == t, o
    if kind == "id":
        assert r_size == "" and r_month == "", r
        continue
    assert o["size"] == int(r_size) == size, (o, r)
    if o["date"] is None:
        assert d == 0 or (d >> 5 & 15) not in range(1, 13), o
    else:
        when = datetime.datetime.fromisoformat(o["date"])
        assert (when.month, when.day, when.year % 100, when.hour, when.minute, when.second) == \
            tuple(int(x) for x in (r_month, r_day, r_year, r_hour, r_minute, r_second)), (o, r)
assert objects[4]["duplicate"] and not objects[3]["duplicate"], objects[3:5]
assert objects[1]["date"] == "1994-03-05T10:30:04", objects[1]
assert objects[2]["date"] == "2000-02-29T23:59:58", objects[2]
assert objects[6]["date"] == "2107-12-31T00:00:00", objects[6]

disks = json_lines("T.DIR", "--volumes", "--json")
by_name = sorted(range(len(volumes)), key=lambda i: volumes[i].ljust(11, b" "))
assert [d["disk"] for d in disks] == [decoded(volumes[i]) for i in by_name], disks
first = disks[by_name.index(0)]
assert first == {"disk": decoded(volumes[0]), "total_bytes": 1457664, "free_bytes": 1000,
                 "files": 3, "subdirectories": 1, "indexed": "2026-12-31",
                 "dos_date": dos_date(2026, 12, 31), "bootable": "Y",
                 "comment": decoded(every[:64]), "category": decoded(bytes(range(128, 256)))}, first
second = disks[by_name.index(1)]
assert second["indexed"] is None and second["comment"] is None and second["bootable"] == "N", second
print("json lines: %d files and %d disks checked" % (len(objects), len(disks)))
EOF
